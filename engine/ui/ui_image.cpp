/*
 * Turns the image's fields into at most one draw-list entry: a plain rectangle, or a sprite with
 * painter options. PopulateDrawList settles the colour, picks the picture (the image's sprite, the
 * shared white one or a cached hue-turned copy), then takes the rectangle from DrawnRect and the
 * options from DrawOptions. Sizes go from pixels to canvas units by the ratio of the canvas's
 * reference pixels per unit to the sprite's, with 100 used when there is no canvas or the sprite's
 * value is not positive.
 */
#include "engine/ui/ui_image.h"

#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/internal/hue.h"
#include "engine/ui/ui_rect.h"

#include <cmath>

namespace Engine {

// A friend of UIImage that hands out pointers to its private members, which the registration
// below, being outside the class, could not name itself.
struct UIImageFields {
    static constexpr auto sprite = &UIImage::m_sprite;
    static constexpr auto type = &UIImage::m_type;
    static constexpr auto fillMethod = &UIImage::m_fillMethod;
    static constexpr auto fillOrigin = &UIImage::m_fillOrigin;
    static constexpr auto fillAmount = &UIImage::m_fillAmount;
    static constexpr auto fillClockwise = &UIImage::m_fillClockwise;
    static constexpr auto preserveAspect = &UIImage::m_preserveAspect;
    static constexpr auto pixelsPerUnitMultiplier = &UIImage::m_pixelsPerUnitMultiplier;
};

} // namespace Engine

using Engine::Graphic;
using Engine::UIImage;
using Engine::UIImageFields;

ORVALE_REGISTER_TYPE(UIImage, "Engine.UIImage") {
    type.Base<Graphic>()
        .Field("sprite", UIImageFields::sprite)
        .Field("type", UIImageFields::type)
        .Field("fillMethod", UIImageFields::fillMethod)
        .Field("fillOrigin", UIImageFields::fillOrigin)
        .Field("fillAmount", UIImageFields::fillAmount)
        .Field("fillClockwise", UIImageFields::fillClockwise)
        .Field("preserveAspect", UIImageFields::preserveAspect)
        .Field("pixelsPerUnitMultiplier", UIImageFields::pixelsPerUnitMultiplier)
        .Operation("SetNativeSize", &UIImage::SetNativeSize)
        .Operation("SetFillAmount", &UIImage::SetFillAmount);
}

namespace Engine {

namespace {

// Sprite-less filled images draw through one small white picture, so that the painter's fill
// clipping serves them as well.
std::shared_ptr<const Sprite> WhiteSprite() {
    // Built on the first call and shared by all images from then on; const, because a change would
    // show in each of them.
    static const std::shared_ptr<const Sprite> white = [] {
        auto t = std::make_shared<Texture>(4, 4);
        t->Fill(ColorRGBA::White());
        return std::shared_ptr<const Sprite>(Sprite::Create(t));
    }();
    return white;
}

// Scales by the smaller ratio, so the picture fits both ways, and keeps the centre. A 50×50
// picture in a 200×100 rectangle gives k = min(4, 2) = 2: a 100×100 rectangle, inset by 50 at the
// left and right. An empty size returns the rectangle unchanged and avoids a division by zero.
Rect FitAspect(Rect r, Vec2 own) {
    if (own.x <= 0 || own.y <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    const float k = std::min(r.width / own.x, r.height / own.y);
    const Vec2 size{own.x * k, own.y * k};
    const Vec2 c = r.center();
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

} // namespace

void UIImage::SetSprite(std::shared_ptr<Sprite> sprite) {
    m_sprite = std::move(sprite);
}

// Clamps on reading too, because the registered field points straight at the member and bypasses
// SetFillAmount.
float UIImage::fillAmount() const {
    return Clamp01(m_fillAmount);
}

void UIImage::SetFillAmount(float amount) {
    // NaN and both infinities become 0, so positive infinity empties the image instead of filling
    // it.
    m_fillAmount = std::isfinite(amount) ? Clamp01(amount) : 0.0f;
}

float UIImage::CanvasPixelsPerUnit() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas()->referencePixelsPerUnit() : 100.0f;
}

Vec2 UIImage::NativeSize() const {
    if (!m_sprite)
        return {0, 0};
    const float ppu = m_sprite->pixelsPerUnit() > 0 ? m_sprite->pixelsPerUnit() : 100.0f;
    // A sprite 64 pixels wide at 50 pixels per unit, on a canvas with 100, is 64 × (100 / 50) =
    // 128 units wide.
    return m_sprite->PixelSize() * (CanvasPixelsPerUnit() / ppu);
}

void UIImage::SetNativeSize() {
    UIRect* r = uiRect();
    if (!r || !m_sprite)
        return;
    const Vec2 size = NativeSize();
    r->SetSizeWithCurrentAnchors(RectAxis::Horizontal, size.x);
    r->SetSizeWithCurrentAnchors(RectAxis::Vertical, size.y);
}

Rect UIImage::DrawnRect() {
    UIRect* r = uiRect();
    if (!r)
        return {};
    Rect rect = r->rect();
    // A sliced image ignores preserveAspect, since its border lets it stretch to any shape.
    if (m_preserveAspect && m_type != ImageType::Sliced && m_sprite)
        rect = FitAspect(rect, m_sprite->PixelSize());
    return rect;
}

SpriteDrawOptions UIImage::DrawOptions(float referencePixelsPerUnit) const {
    SpriteDrawOptions o;
    o.sliced = m_type == ImageType::Sliced;
    const float spritePpu = m_sprite && m_sprite->pixelsPerUnit() > 0 ? m_sprite->pixelsPerUnit() : 100.0f;
    // Converts border pixels to canvas units: reference 100, sprite 200 and multiplier 2 give 100
    // / 200 × 2 = 1.
    o.borderScale = referencePixelsPerUnit / spritePpu * m_pixelsPerUnitMultiplier;
    o.filled = m_type == ImageType::Filled;
    o.fillMethod = m_fillMethod;
    o.fillOrigin = m_fillOrigin;
    o.fillAmount = fillAmount();
    o.fillClockwise = m_fillClockwise;
    return o;
}

void UIImage::PopulateDrawList(Detail::DrawListBuilder& b) {
    UIRect* r = uiRect();
    if (!r)
        return;
    Rect rect = r->rect();
    const float hue = material().hue();
    std::shared_ptr<const Sprite> sprite = m_sprite;
    // The flag is false only for a sprite with a non-zero hue, the case where the block below
    // turns the picture's own pixels.
    const ColorRGBA color = DrawColor(b.groupAlpha, !sprite || hue == 0);
    // Leaves before any raster is made for an invisible image.
    if (color.a <= 0)
        return;
    if (!sprite && m_type != ImageType::Filled) {
        b.AddRect(rect, color);
        return;
    }
    if (!sprite)
        sprite = WhiteSprite();
    else if (hue != 0) {
        // The picture's own pixels turn hue, which a tint alone cannot do.
        const Vec2 own = sprite->PixelSize();
        int w = ClampedCast<int>(std::ceil(own.x), 0, kMaxTextureSide);
        int h = ClampedCast<int>(std::ceil(own.y), 0, kMaxTextureSide);
        if (sprite->isVector() && m_type != ImageType::Sliced) {
            // The hypot terms give the transform's scale along each axis even under rotation, so a
            // vector is rasterised at its size on screen: scale 2 and width 100 give 200 pixels.
            w = ClampedCast<int>(std::ceil(std::hypot(b.xf.a, b.xf.b) * rect.width), 1, kMaxTextureSide);
            h = ClampedCast<int>(std::ceil(std::hypot(b.xf.c, b.xf.d) * rect.height), 1, kMaxTextureSide);
        }
        // Rasterising and turning a picture is costly, so the copy is kept until the sprite, the
        // turn or the raster size changes.
        if (!m_hueSprite || m_hueSource != sprite.get() || m_hueTurn != hue || m_hueWidth != w ||
            m_hueHeight != h) {
            auto raster = sprite->RasterAt(w, h);
            if (raster && raster->width() > 0 && own.x > 0) {
                // A vector raster is drawn at the size on screen; a bitmap keeps its own pixels.
                const float k = sprite->isVector() ? static_cast<float>(raster->width()) / own.x : 1.0f;
                SpriteDef def;
                def.pivot = sprite->pivot();
                // Pixels per unit and border grow with the raster, so the copy keeps its size in
                // units. A vector 50 wide rastered at 200 has k = 4, and a border of 5 becomes 20.
                def.pixelsPerUnit = sprite->pixelsPerUnit() * k;
                const SpriteBorder& sb = sprite->border();
                def.border = {sb.left * k, sb.bottom * k, sb.right * k, sb.top * k};
                def.rect = sprite->isVector() ? Rect{} : sprite->rect();
                m_hueSprite = Sprite::Create(Detail::HueRotatedTexture(*raster, hue), def);
            }
            m_hueSource = sprite.get();
            m_hueTurn = hue;
            m_hueWidth = w;
            m_hueHeight = h;
        }
        if (m_hueSprite)
            sprite = m_hueSprite;
    }
    SpriteDrawOptions o = DrawOptions(b.referencePixelsPerUnit);
    // DrawOptions worked from the original sprite's pixels per unit. With k = 4 the copy's border
    // is four times as many pixels, so the scale is divided by 4 and the border draws equally
    // thick.
    if (m_sprite && sprite.get() != m_sprite.get() && sprite->pixelsPerUnit() > 0)
        o.borderScale *= m_sprite->pixelsPerUnit() / sprite->pixelsPerUnit();
    rect = DrawnRect();
    b.AddSprite(std::move(sprite), rect, color, o);
}

} // namespace Engine
