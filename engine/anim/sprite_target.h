#pragma once
// Where an animator's sprite keys go. The UI image implements this, so an animator on the same
// object switches the image's sprite without either module knowing the other.

#include <string>

namespace Engine {

/// A component that can show a sprite chosen by name (its resource path).
class ISpriteTarget {
public:
    virtual ~ISpriteTarget() = default;
    /// Shows the sprite `spriteName`; called by an animator on the same object when its clip reaches
    /// a sprite key that changes the sprite.
    virtual void ApplySprite(const std::string& spriteName) = 0;
};

} // namespace Engine
