#include "engine/ui/shine_effect.h"

#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <cmath>

namespace Engine {

struct ShineEffectFields {
    static constexpr auto location = &ShineEffect::m_location;
    static constexpr auto width = &ShineEffect::m_width;
    static constexpr auto softness = &ShineEffect::m_softness;
    static constexpr auto color = &ShineEffect::m_color;
    static constexpr auto rotation = &ShineEffect::m_rotation;
};

} // namespace Engine

using Engine::ShineEffect;
using Engine::ShineEffectFields;

ORVALE_REGISTER_TYPE(ShineEffect, "Engine.ShineEffect") {
    type.Field("location", ShineEffectFields::location)
        .Field("width", ShineEffectFields::width)
        .Field("softness", ShineEffectFields::softness)
        .Field("color", ShineEffectFields::color)
        .Field("rotation", ShineEffectFields::rotation)
        .Operation("SetLocation", &ShineEffect::SetLocation);
}

namespace Engine {

namespace {

// A picture of the same shape in white, so that a tinted draw of it lights the shape only.
std::shared_ptr<Texture> Silhouette(const Texture& source) {
    auto out = std::make_shared<Texture>(source.width(), source.height(), TextureFormat::RGBA32);
    const std::vector<uint8_t> src = source.ConvertedPixels(TextureFormat::RGBA32);
    auto dst = out->MutablePixels();
    const size_t n = std::min(src.size(), dst.size()) / 4;
    for (size_t i = 0; i < n; ++i) {
        dst[i * 4 + 0] = dst[i * 4 + 1] = dst[i * 4 + 2] = 255;
        dst[i * 4 + 3] = src[i * 4 + 3];
    }
    out->Apply();
    return out;
}

} // namespace

ShineEffect::ShineEffect(const ShineEffect& other)
    : Component(other), m_location(other.m_location), m_width(other.m_width), m_softness(other.m_softness),
      m_color(other.m_color), m_rotation(other.m_rotation) {}

void ShineEffect::SetLocation(float location) {
    m_location = std::isfinite(location) ? location : 0.0f;
}

void ShineEffect::SetWidth(float width) {
    m_width = Clamp01(width);
}

void ShineEffect::SetSoftness(float softness) {
    m_softness = Clamp01(softness);
}

Graphic* ShineEffect::graphic() const {
    return GetComponent<Graphic>();
}

void ShineEffect::PopulateDrawList(Detail::DrawListBuilder& b) {
    Graphic* g = graphic();
    if (!g || !g->isActiveAndEnabled())
        return;
    UIRect* r = g->uiRect();
    if (!r)
        return;
    ColorRGBA color = m_color;
    color.a *= b.groupAlpha * g->stateAlpha() * g->color().a;
    if (color.a <= 0)
        return;
    Detail::ShineBand band{m_location, Clamp01(m_width), Clamp01(m_softness), m_rotation};
    Rect rect = r->rect();
    std::shared_ptr<const Sprite> silhouette;
    SpriteDrawOptions options;
    if (auto* image = dynamic_cast<UIImage*>(g); image && image->sprite()) {
        const Sprite& sprite = *image->sprite();
        rect = image->DrawnRect();
        options = image->DrawOptions(b.referencePixelsPerUnit);
        const Vec2 own = sprite.PixelSize();
        int w = static_cast<int>(std::ceil(own.x)), h = static_cast<int>(std::ceil(own.y));
        if (sprite.isVector() && image->type() != ImageType::Sliced) {
            w = std::max(1, static_cast<int>(std::ceil(std::hypot(b.xf.a, b.xf.b) * rect.width)));
            h = std::max(1, static_cast<int>(std::ceil(std::hypot(b.xf.c, b.xf.d) * rect.height)));
        }
        auto raster = sprite.RasterAt(w, h);
        const uint64_t version = raster ? raster->version() : 0;
        if (!m_silhouette || m_silhouetteSource != raster.get() || m_silhouetteVersion != version ||
            m_silhouetteWidth != w || m_silhouetteHeight != h) {
            m_silhouette.reset();
            if (raster && raster->width() > 0 && own.x > 0) {
                const float k = sprite.isVector() ? static_cast<float>(raster->width()) / own.x : 1.0f;
                SpriteDef def;
                def.pivot = sprite.pivot();
                def.pixelsPerUnit = sprite.pixelsPerUnit() * k;
                const SpriteBorder& sb = sprite.border();
                def.border = {sb.left * k, sb.bottom * k, sb.right * k, sb.top * k};
                def.rect = sprite.isVector() ? Rect{} : sprite.rect();
                m_silhouette = Sprite::Create(Silhouette(*raster), def);
            }
            m_silhouetteSource = raster.get();
            m_silhouetteVersion = version;
            m_silhouetteWidth = w;
            m_silhouetteHeight = h;
        }
        silhouette = m_silhouette;
        if (silhouette && silhouette->pixelsPerUnit() > 0)
            options.borderScale *= sprite.pixelsPerUnit() / silhouette->pixelsPerUnit();
    }
    b.AddShine(std::move(silhouette), rect, color, options, band);
}

} // namespace Engine
