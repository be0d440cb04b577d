/*
 * Draws one picture in local world units with its pivot at the origin. drawnSprite picks the
 * source, localBounds sizes it, and PopulateDrawList tints, mirrors and submits it. Both of the
 * latter go through drawnSprite, so a material texture sets the size as well as the image.
 */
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

// Wraps a main texture in a sprite kept in a mutable member, so repeated calls reuse it while the
// texture pointer stays the same. Without a main texture the wrapper is dropped.
std::shared_ptr<Sprite> SpriteDisplay::drawnSprite() const {
    const auto& texture = m_material.mainTexture();
    if (!texture) {
        m_mainTextureSprite.reset();
        return m_sprite;
    }
    if (!m_mainTextureSprite || m_mainTextureSprite->texture() != texture) {
        SpriteDef def;
        if (m_sprite) {
            def.pivot = m_sprite->pivot();
            def.pixelsPerUnit = m_sprite->pixelsPerUnit();
        }
        m_mainTextureSprite = Sprite::Create(texture, def);
    }
    return m_mainTextureSprite;
}

Rect SpriteDisplay::localBounds() const {
    const std::shared_ptr<Sprite> sprite = drawnSprite();
    if (!sprite)
        return {};
    // A pixels-per-unit value of zero or less falls back to 100, avoiding a division by zero. A
    // 200 × 100 picture at 100 with pivot (0.5, 0.5) gives {-1, -0.5, 2, 1}.
    const float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.0f;
    const Vec2 size = sprite->PixelSize() / ppu;
    const Vec2 pivot = sprite->pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteDisplay::PopulateDrawList(Detail::DrawListBuilder& b) {
    const std::shared_ptr<Sprite> sprite = drawnSprite();
    if (!sprite)
        return;
    ColorRGBA c = m_color * m_material.tint();
    if (const float hue = m_material.hue(); hue != 0)
        c = RotateHue(c, hue);
    if (c.a <= 0)
        return;
    if (m_flipX || m_flipY) {
        // Mirroring about the pivot is a negative scale of the local space.
        Detail::Xform mirror{m_flipX ? -1.0f : 1.0f, 0, 0, m_flipY ? -1.0f : 1.0f, 0, 0};
        // Multiplied on the right, so the mirror acts on local units before the object's
        // transform. The builder's transform is still mirrored on return.
        b.xf = b.xf * mirror;
    }
    b.AddSprite(sprite, localBounds(), c, SpriteDrawOptions{});
}

} // namespace Engine
