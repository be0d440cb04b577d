#include "engine/ui/sprite_display.h"

#include "engine/render/sprite.h"
#include "engine/ui/internal/draw_list.h"

namespace Engine {

struct SpriteDisplayFields {
    static constexpr auto sprite = &SpriteDisplay::m_sprite;
    static constexpr auto color = &SpriteDisplay::m_color;
    static constexpr auto flipX = &SpriteDisplay::m_flipX;
    static constexpr auto flipY = &SpriteDisplay::m_flipY;
    static constexpr auto sortingOrder = &SpriteDisplay::m_sortingOrder;
    static constexpr auto material = &SpriteDisplay::m_material;
};

} // namespace Engine

using Engine::SpriteDisplay;
using Engine::SpriteDisplayFields;

ORVALE_REGISTER_TYPE(SpriteDisplay, "Engine.SpriteDisplay") {
    type.Field("sprite", SpriteDisplayFields::sprite)
        .Field("color", SpriteDisplayFields::color)
        .Field("flipX", SpriteDisplayFields::flipX)
        .Field("flipY", SpriteDisplayFields::flipY)
        .Field("sortingOrder", SpriteDisplayFields::sortingOrder)
        .Field("material", SpriteDisplayFields::material);
}

namespace Engine {

Rect SpriteDisplay::localBounds() const {
    if (!m_sprite)
        return {};
    const float ppu = m_sprite->pixelsPerUnit() > 0 ? m_sprite->pixelsPerUnit() : 100.0f;
    const Vec2 size = m_sprite->PixelSize() / ppu;
    const Vec2 pivot = m_sprite->pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteDisplay::PopulateDrawList(Detail::DrawListBuilder& b) {
    if (!m_sprite)
        return;
    ColorRGBA c = m_color * m_material.tint();
    if (const float hue = m_material.hue(); hue != 0)
        c = RotateHue(c, hue);
    if (c.a <= 0)
        return;
    if (m_flipX || m_flipY) {
        // Mirroring about the pivot is a negative scale of the local space.
        Detail::Xform mirror{m_flipX ? -1.0f : 1.0f, 0, 0, m_flipY ? -1.0f : 1.0f, 0, 0};
        b.xf = b.xf * mirror;
    }
    b.AddSprite(m_sprite, localBounds(), c, SpriteDrawOptions{});
}

} // namespace Engine
