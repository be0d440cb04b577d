#pragma once
// The UI image ("Engine.UIImage"): a sprite (or, without one, a plain rectangle of its colour)
// drawn over the object's rectangle — stretched, 9-sliced by the sprite's border, or filled to an
// amount by one of the fill methods.

#include "engine/render/painter.h"
#include "engine/ui/graphic.h"

#include <memory>

namespace Engine {

class Sprite;

/// How an image covers its rectangle.
enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 2 };

class UIImage : public Graphic {
public:
    UIImage() = default;
    UIImage(const UIImage& other) = default;

    /// The picture; null draws the rectangle in the image's colour.
    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    ImageType type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    FillOrigin fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { m_fillOrigin = origin; }
    /// How much of a filled image shows, 0..1.
    float fillAmount() const;
    /// Sets the fill amount, kept in 0..1 (a tween may overshoot; the image does not).
    void SetFillAmount(float amount);
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }
    /// Whether a simple or filled image keeps the sprite's shape inside the rectangle.
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }
    /// Scales a sliced image's border (2 draws the corners twice as large).
    float pixelsPerUnitMultiplier() const { return m_pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float m) { m_pixelsPerUnitMultiplier = m > 0 ? m : 1; }

    /// Resizes the rectangle to the sprite's own size in canvas units (pixels × the canvas's
    /// reference pixels per unit ÷ the sprite's pixels per unit), keeping the anchors.
    void SetNativeSize();
    /// The sprite's own size in canvas units (zero without a sprite).
    Vec2 NativeSize() const;

    /// The part of the rectangle the picture covers (smaller than the rectangle with preserve aspect).
    Rect DrawnRect();
    /// The painter options this image draws its sprite with, for a canvas of `referencePixelsPerUnit`.
    SpriteDrawOptions DrawOptions(float referencePixelsPerUnit) const;

    void PopulateDrawList(Detail::DrawListBuilder& builder) override;

private:
    friend struct UIImageFields;
    float CanvasPixelsPerUnit() const;

    std::shared_ptr<Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    FillOrigin m_fillOrigin = FillOrigin::Bottom;
    float m_fillAmount = 1;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
    float m_pixelsPerUnitMultiplier = 1;

    // The hue-turned copy of the sprite, rebuilt when the sprite or the turn changes.
    std::shared_ptr<const Sprite> m_hueSprite;
    const Sprite* m_hueSource = nullptr;
    float m_hueTurn = 0;
    int m_hueWidth = 0, m_hueHeight = 0;
};

} // namespace Engine
