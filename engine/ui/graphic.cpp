/*
 * Gives drawn UI components their final colour and a default hit test on their rectangle. The
 * rectangle and canvas are looked up on each call, so changing the parent leaves no stale pointer.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace Engine {

struct GraphicFields {
    static constexpr auto color = &Graphic::m_color;
    static constexpr auto material = &Graphic::m_material;
    static constexpr auto raycastTarget = &Graphic::m_raycastTarget;
};

} // namespace Engine

using Engine::Graphic;
using Engine::GraphicFields;

ORVALE_REGISTER_TYPE(Graphic, "Engine.Graphic") {
    type.Field("color", GraphicFields::color)
        .Field("material", GraphicFields::material)
        .Field("raycastTarget", GraphicFields::raycastTarget)
        .Operation("SetRaycastTarget", &Graphic::SetRaycastTarget);
}

namespace Engine {

UIRect* Graphic::uiRect() const {
    return GetComponent<UIRect>();
}

Canvas* Graphic::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>();
}

ColorRGBA Graphic::DrawColor(float groupAlpha, bool turnHue) const {
    ColorRGBA c = m_color * m_material.tint() * m_stateTint;
    // The factors multiply: a colour alpha of 0.8 with state and group alphas of 0.5 gives 0.2,
    // given an opaque tint.
    c.a *= m_stateAlpha * groupAlpha;
    const float hue = m_material.hue();
    // The hue is turned last, so it acts on the tinted product.
    if (turnHue && hue != 0)
        c = RotateHue(c, hue);
    return c;
}

bool Graphic::HitTest(Vec2 localPoint) {
    UIRect* r = uiRect();
    if (!r)
        return false;
    // Edges are inclusive on all four sides.
    Rect rect = r->rect();
    return localPoint.x >= rect.xMin() && localPoint.x <= rect.xMax() && localPoint.y >= rect.yMin() &&
           localPoint.y <= rect.yMax();
}

} // namespace Engine
