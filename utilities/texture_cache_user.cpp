/*
 * Reacts to changes of a component's address and applies pictures to whatever display the subclass
 * offers. SetCachedTextureUrl stores the address and DidLoadTexture decides whether to ask the
 * shared cache, which answers through SetCachedTexture, either during the request or later. The
 * switch between the two object groups is separate from this.
 */
#include "utilities/texture_cache_user.h"

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/ui_image.h"
#include "utilities/cached_image_component.h"
#include "utilities/scene_object_utilities.h"
#include "utilities/texture_cache.h"

using Orvale::Utilities::CachedImageComponent;
using Orvale::Utilities::TextureCacheUser;

ORVALE_REGISTER_TYPE(TextureCacheUser, "Orvale.Utilities.TextureCacheUser") {
    type.Field("primaryConfigSceneObjects", &TextureCacheUser::primaryConfigSceneObjects)
        .Field("alternateConfigSceneObjects", &TextureCacheUser::alternateConfigSceneObjects)
        .Field("cachedTextureUrl", &TextureCacheUser::cachedTextureUrl)
        .Field("usingPrimaryConfig", &TextureCacheUser::usingPrimaryConfig)
        .Operation("SetCachedTextureUrl", &TextureCacheUser::SetCachedTextureUrl)
        .Operation("SetUsingPrimaryConfig", &TextureCacheUser::SetUsingPrimaryConfig);
}

ORVALE_REGISTER_TYPE(CachedImageComponent, "Orvale.Utilities.CachedImageComponent") {
    type.Base<TextureCacheUser>().Field("cachedImage", &CachedImageComponent::cachedImage).Field("defaultSprite", &CachedImageComponent::defaultSprite);
}

namespace Orvale::Utilities {

void TextureCacheUser::SetCachedTextureUrl(const std::string& url) {
    const std::string previous = cachedTextureUrl;
    cachedTextureUrl = url;
    // Only an empty address gives false here; an unchanged one gives true, so the picture on show
    // stays.
    if (!DidLoadTexture(previous))
        SetCachedTexture(DefaultTexture(), DefaultSprite());
}

bool TextureCacheUser::DidLoadTexture(const std::string& previousCachedTextureUrl) {
    if (cachedTextureUrl.empty())
        return false;
    if (cachedTextureUrl != previousCachedTextureUrl) {
        // The defaults go first because LoadTexture can deliver a finished picture before it
        // returns; the other way round they would cover it.
        SetCachedTexture(DefaultTexture(), DefaultSprite());
        if (TextureCache* cache = TextureCache::DefaultCache())
            cache->LoadTexture(cachedTextureUrl, this);
        else
            Engine::Log::Error("[TextureCache] there is no \"DefaultTextureCache\" object or template to download "
                               "pictures with",
                               &sceneObject());
    }
    return true;
}

void TextureCacheUser::SetCachedTexture(std::shared_ptr<const Engine::Texture> texture,
                                        std::shared_ptr<Engine::Sprite> sprite) {
    // Either display may be missing, and both pointers may be null, as the base class defaults
    // are.
    if (Engine::SpriteDisplay* renderer = CachedTextureRenderer())
        renderer->material().SetMainTexture(std::move(texture));
    if (Engine::UIImage* image = CachedImage())
        image->SetSprite(std::move(sprite));
}

void TextureCacheUser::SetUsingPrimaryConfig(bool value) {
    usingPrimaryConfig = value;
    UpdateCurrentConfig();
}

void TextureCacheUser::UpdateCurrentConfig() {
    // Both groups are set on each call: with usingPrimaryConfig false, the primary objects go
    // inactive first, then the alternate ones active. An object in both lists ends up as the
    // second call leaves it.
    SceneObjectUtilities::SetSceneObjectsActive(&primaryConfigSceneObjects, usingPrimaryConfig);
    SceneObjectUtilities::SetSceneObjectsActive(&alternateConfigSceneObjects, !usingPrimaryConfig);
}

Engine::UIImage* CachedImageComponent::CachedImage() {
    return cachedImage.Get();
}

} // namespace Orvale::Utilities
