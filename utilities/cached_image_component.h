#pragma once
// CachedImageComponent ("Orvale.Utilities.CachedImageComponent"): shows a cached picture on a UI image,
// and its default sprite until the picture is there.

#include "utilities/texture_cache_user.h"

namespace Orvale::Utilities {

class CachedImageComponent : public TextureCacheUser {
public:
    Engine::UIImage* CachedImage() override;
    std::shared_ptr<Engine::Sprite> DefaultSprite() override { return defaultSprite; }

    Engine::Ref<Engine::UIImage> cachedImage;
    std::shared_ptr<Engine::Sprite> defaultSprite;
};

} // namespace Orvale::Utilities
