/*
 * Draws the highlight as a picture built on the CPU and stretched over the graphic's rectangle.
 * PopulateDrawList measures the graphic in target pixels, refreshes the coverage mask when its key
 * differs, then has BandPicture multiply that mask by the band's profile when the band's key
 * differs. The mask version ties the two caches: a mask change raises it and the band key contains
 * it, so a new size or shape also remakes the band. When both keys match, the stored texture is
 * submitted as it is.
 */
#include "engine/ui/shine_effect.h"

#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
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

// The fields bind to the members directly, bypassing the setters, so the drawing code has to clamp
// width and softness again. The SetLocation operation keeps its finite check.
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

// The largest band picture made; a graphic larger on screen gets a coarser band.
constexpr int kMaxBandSide = 2048;

// Coverage of the image's picture at `w` × `h` pixels, as the image draws it (sliced, filled).
std::shared_ptr<std::vector<uint8_t>> Coverage(const Sprite& sprite, SpriteDrawOptions options, int w,
                                               int h) {
    RenderTexture canvas(w, h);
    {
        // The inner scope destroys the painter before the canvas is read back.
        Painter painter(canvas);
        // A white tint leaves the picture's own alpha unscaled; the fade is applied later, in the
        // band.
        options.tint = ColorRGBA::White();
        painter.DrawSprite(sprite, {0, 0, static_cast<float>(w), static_cast<float>(h)}, options);
    }
    const std::vector<uint8_t> rgba = canvas.ReadPixels(TextureFormat::RGBA32);
    auto mask = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < mask->size(); ++i)
        (*mask)[i] = rgba[i * 4 + 3];
    return mask;
}

// The band over `mask`: full strength in its core, fading over the soft part of each edge.
std::shared_ptr<Texture> BandPicture(const std::vector<uint8_t>* mask, int w, int h, float location,
                                     float width, float softness, float degrees, ColorRGBA color) {
    auto out = std::make_shared<Texture>(w, h, TextureFormat::RGBA32);
    auto px = out->MutablePixels();
    // Sideways shift of the centre line per row; the 80 degree clamp keeps the tangent below about
    // 5.7. A positive angle leans the top to the right: at 20 degrees the slope is about 0.364, so
    // row 0 of a 100-pixel-high picture moves right by about 18 pixels.
    const float slope = std::tan(std::clamp(degrees, -80.0f, 80.0f) * 0.01745329252f);
    // The half-pixel minimum keeps a zero width from causing a division by zero below; such a band
    // is about one pixel wide.
    const float half = std::max(width * static_cast<float>(w) * 0.5f, 0.5f);
    // Half width plus the largest slant shift plus a pixel, so both ends of the location range put
    // the band outside the picture. With w = 200, width 0.25 and no slant, half is 25 and reach
    // 26: location 0 centres it at -26, 0.5 at 100 and 1 at 226.
    const float reach = half + std::abs(slope) * static_cast<float>(h) * 0.5f + 1;
    const float centre = -reach + (static_cast<float>(w) + 2 * reach) * location;
    const float core = 1 - Clamp01(softness);
    const auto c = color.ToBytes();
    const float strength = Clamp01(color.a) * 255;
    for (int y = 0; y < h; ++y) {
        // Offsets are measured along the row from the band's slanted centre line.
        const float rowCentre =
            centre - (static_cast<float>(y) + 0.5f - static_cast<float>(h) * 0.5f) * slope;
        uint8_t* row = px.data() + static_cast<size_t>(y) * w * 4;
        // The range is slightly generous and the t test drops the excess. Clamping to 0..w keeps
        // the writes inside the row and empties the range when the band is off the picture.
        const int x0 = ClampedCast<int>(std::floor(rowCentre - half), 0, w);
        const int x1 = ClampedCast<int>(std::ceil(rowCentre + half) + 1, 0, w);
        for (int x = x0; x < x1; ++x) {
            const float t = std::abs(static_cast<float>(x) + 0.5f - rowCentre) / half;
            if (t >= 1)
                continue;
            float a = 1;
            // With softness 0 the core is 1 and this branch is not reached, so 1 - core is not
            // zero here. With softness 0.6 the core is 0.4; at t = 0.7, u is 0.5 and the smooth
            // curve gives 0.5.
            if (t > core) {
                const float u = (1 - t) / (1 - core); // 0 at the edge, 1 where the core starts
                a = u * u * (3 - 2 * u);
            }
            const float cover = mask ? (*mask)[static_cast<size_t>(y) * w + x] / 255.0f : 1.0f;
            const float alpha = a * cover * strength;
            if (alpha <= 0)
                continue;
            row[x * 4 + 0] = c[0];
            row[x * 4 + 1] = c[1];
            row[x * 4 + 2] = c[2];
            row[x * 4 + 3] = static_cast<uint8_t>(std::min(alpha + 0.5f, 255.0f));
        }
    }
    out->Apply();
    return out;
}

} // namespace

// The caches and their keys stay at their defaults, so a copy builds its own pictures when first
// drawn.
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
    // The fades are baked into the band's pixels, so a changing group, state or graphic alpha
    // rebuilds the band but not the mask.
    color.a *= b.groupAlpha * g->stateAlpha() * g->color().a;
    if (color.a <= 0)
        return;
    auto* image = dynamic_cast<UIImage*>(g);
    const bool shaped = image && image->sprite();
    const Rect rect = shaped ? image->DrawnRect() : r->rect();
    // The length of the transformed x axis is the scale in pixels per local unit, whatever the
    // rotation: axis (0, 2) and width 100 give 200 pixels.
    const int w = ClampedCast<int>(std::ceil(std::hypot(b.xf.a, b.xf.b) * rect.width), 1, kMaxBandSide);
    const int h = ClampedCast<int>(std::ceil(std::hypot(b.xf.c, b.xf.d) * rect.height), 1, kMaxBandSide);
    MaskKey maskKey{nullptr, 0, w, h, -1, 0};
    if (shaped) {
        const Sprite& sprite = *image->sprite();
        const auto texture = sprite.isVector() ? nullptr : sprite.texture();
        maskKey = {&sprite, texture ? texture->version() : 0, w,
                   h,       static_cast<int>(image->type()),  image->fillAmount()};
        if (!(maskKey == m_maskKey) || !m_mask) {
            SpriteDrawOptions options = image->DrawOptions(b.referencePixelsPerUnit);
            // The border scale is per local unit; the coverage picture is in pixels.
            options.borderScale *= std::hypot(b.xf.a, b.xf.b);
            m_mask = Coverage(sprite, options, w, h);
            ++m_maskVersion;
        }
    } else if (!(maskKey == m_maskKey)) {
        // Also reached when an image loses its sprite; keeping the old coverage would leave the
        // band in that shape.
        m_mask.reset();
        ++m_maskVersion;
    }
    m_maskKey = maskKey;
    const BandKey bandKey{m_maskVersion,       m_location, Clamp01(m_width),
                          Clamp01(m_softness), m_rotation, color};
    if (!m_band || !(bandKey == m_bandKey)) {
        m_band = BandPicture(m_mask.get(), w, h, m_location, Clamp01(m_width), Clamp01(m_softness),
                             m_rotation, color);
        m_bandKey = bandKey;
    }
    b.AddTexture(m_band, rect, ColorRGBA::White(), Rect{0, 0, 1, 1});
}

} // namespace Engine
