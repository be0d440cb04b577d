#pragma once
// TextureCacheUser: base of components that show a cached picture, on a renderer's material (its
// main texture) or on a UI image (its sprite), and switch between two groups of scene objects (the
// primary and the alternate configuration).

#include "engine/core/component.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class SpriteDisplay;
class Texture;
class UIImage;
} // namespace Engine

namespace Orvale::Utilities {

class TextureCacheUser : public Engine::Component {
public:
    /// The renderer whose material shows the picture; none here.
    virtual Engine::SpriteDisplay* CachedTextureRenderer() { return nullptr; }
    /// The picture shown while there is none; none here.
    virtual std::shared_ptr<const Engine::Texture> DefaultTexture() { return nullptr; }
    /// The UI image that shows the picture; none here.
    virtual Engine::UIImage* CachedImage() { return nullptr; }
    /// The sprite shown while there is none; none here.
    virtual std::shared_ptr<Engine::Sprite> DefaultSprite() { return nullptr; }
    /// Activates the primary objects and deactivates the alternate ones, or the other way round.
    virtual void UpdateCurrentConfig();
    /// Shows `texture` on the renderer's material and `sprite` on the image, where they are present.
    virtual void SetCachedTexture(std::shared_ptr<const Engine::Texture> texture, std::shared_ptr<Engine::Sprite> sprite);

    std::vector<Engine::Ref<Engine::SceneObject>>& PrimaryConfigSceneObjects() { return primaryConfigSceneObjects; }
    std::vector<Engine::Ref<Engine::SceneObject>>& AlternateConfigSceneObjects() { return alternateConfigSceneObjects; }

    /// The address shown; setting another one shows the defaults and asks the shared cache for it,
    /// setting an empty one shows the defaults, setting the same one does nothing.
    const std::string& CachedTextureUrl() const { return cachedTextureUrl; }
    void SetCachedTextureUrl(const std::string& url);
    bool UsingPrimaryConfig() const { return usingPrimaryConfig; }
    void SetUsingPrimaryConfig(bool value);

    /// Asks the cache for the new address unless it is empty or unchanged; false when it is empty.
    bool DidLoadTexture(const std::string& previousCachedTextureUrl);

    std::vector<Engine::Ref<Engine::SceneObject>> primaryConfigSceneObjects;
    std::vector<Engine::Ref<Engine::SceneObject>> alternateConfigSceneObjects;
    std::string cachedTextureUrl;
    bool usingPrimaryConfig = false;
};

} // namespace Orvale::Utilities
