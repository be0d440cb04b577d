#pragma once
// Shows a randomly chosen picture on its object's 2D sprite display each time it is enabled.

#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <memory>
#include <vector>

namespace Engine {
class SpriteDisplay;
}

class SpriteRandomizer : public Engine::Component {
public:
    std::vector<std::shared_ptr<Engine::Sprite>> spritesList;
    Engine::Ref<Engine::SpriteDisplay> spriteDisplay;

    virtual const std::vector<std::shared_ptr<Engine::Sprite>>& SpritesList() const { return spritesList; }
    /// The display: from scene data, else the one on the same object, looked up once and kept.
    Engine::SpriteDisplay* SpriteDisplay();

protected:
    void OnEnabled() override;
};
