#pragma once
// The sprite display ("Engine.SpriteDisplay"): a sprite drawn in the 2D world (not in a canvas),
// at its object's transform, sized by its pixels per unit, with a colour, flips and a sorting
// order. The screen's main camera and other cameras show sprite displays below every canvas.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/ui/material.h"

#include <memory>

namespace Engine {

class Sprite;

namespace Detail {
class DrawListBuilder;
} // namespace Detail

class SpriteDisplay : public Component {
public:
    SpriteDisplay() = default;
    SpriteDisplay(const SpriteDisplay& other) = default;

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    /// Multiplies the picture's colours.
    ColorRGBA color() const { return m_color; }
    void SetColor(ColorRGBA color) { m_color = color; }
    /// Mirrors the picture left to right about the pivot.
    bool flipX() const { return m_flipX; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    /// Mirrors the picture top to bottom about the pivot.
    bool flipY() const { return m_flipY; }
    void SetFlipY(bool flip) { m_flipY = flip; }
    /// Displays with a higher order are drawn later (on top); equal orders keep hierarchy order.
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    /// The material ("_Color" tints the picture; its main texture, when set, is drawn in place of
    /// the sprite's picture, with the sprite's pivot and pixels per unit).
    Material& material() { return m_material; }
    const Material& material() const { return m_material; }

    /// The picture drawn: a sprite over the material's main texture when it has one, else the sprite.
    std::shared_ptr<Sprite> drawnSprite() const;
    /// The picture's rectangle in the object's local world units, relative to the pivot.
    Rect localBounds() const;
    /// Adds the display's drawing to a frame; `builder.xf` maps its local units to target pixels.
    void PopulateDrawList(Detail::DrawListBuilder& builder);

private:
    friend struct SpriteDisplayFields;
    std::shared_ptr<Sprite> m_sprite;
    ColorRGBA m_color = ColorRGBA::White();
    bool m_flipX = false;
    bool m_flipY = false;
    int m_sortingOrder = 0;
    Material m_material;
    // The sprite made over the material's main texture, remade when the texture changes.
    mutable std::shared_ptr<Sprite> m_mainTextureSprite;
};

} // namespace Engine
