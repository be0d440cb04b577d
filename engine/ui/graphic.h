#pragma once
// The graphic base ("Engine.Graphic"): anything a canvas draws — images, raw images, text labels,
// polylines. A graphic has a colour, a material ("_Color" tint, "_Hue" turn) and a raycast-target
// flag; controls tint it by state (the state tint and state alpha, kept apart from the colour so
// that a colour set by code or a tween survives a button press).

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/material.h"

namespace Engine {

class Canvas;
class UIRect;

namespace Detail {
class DrawListBuilder;
} // namespace Detail

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic& other) = default;

    /// The graphic's own colour (white by default); alpha included.
    ColorRGBA color() const { return m_color; }
    void SetColor(ColorRGBA color) { m_color = color; }
    /// The material, changed in place by code and tweens (SetFloat("_Hue", …)).
    Material& material() { return m_material; }
    const Material& material() const { return m_material; }
    void SetMaterial(const Material& material) { m_material = material; }
    /// Whether pointers can hit this graphic.
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }

    /// The colour a control multiplies in for its state (normal, pressed, …).
    ColorRGBA stateTint() const { return m_stateTint; }
    void SetStateTint(ColorRGBA tint) { m_stateTint = tint; }
    /// An extra alpha a control multiplies in (a toggle's tick shows and hides by it).
    float stateAlpha() const { return m_stateAlpha; }
    void SetStateAlpha(float alpha) { m_stateAlpha = alpha; }

    /// The rectangle of this object, or null.
    UIRect* uiRect() const;
    /// The nearest canvas above, or null.
    Canvas* canvas() const;

    /// The colour drawn: colour × material tint × state tint, alpha × state alpha × `groupAlpha`,
    /// and with `turnHue` the hue turned by the material (graphics that turn their picture's
    /// pixels instead leave it off).
    ColorRGBA DrawColor(float groupAlpha, bool turnHue = true) const;

    /// True when `localPoint` (in this object's local units) should count as a hit; the base
    /// takes the whole rectangle.
    virtual bool HitTest(Vec2 localPoint);

    /// Adds this graphic's drawing to a frame (the renderer calls it for running graphics).
    virtual void PopulateDrawList(Detail::DrawListBuilder& builder) = 0;

private:
    friend struct GraphicFields;
    ColorRGBA m_color = ColorRGBA::White();
    Material m_material;
    bool m_raycastTarget = true;
    ColorRGBA m_stateTint = ColorRGBA::White();
    float m_stateAlpha = 1;
};

} // namespace Engine
