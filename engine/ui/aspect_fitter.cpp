/*
 * Sizes a rectangle to a width-to-height ratio, with all the arithmetic in Apply. The setters call
 * it at once on a running component; otherwise the stored values wait for OnEnabled or an outside
 * call. Apply reads the current rectangle or the parent's size and writes the result back through
 * UIRect.
 */
#include "engine/ui/aspect_fitter.h"

#include "engine/ui/ui_rect.h"

namespace Engine {

// A friend of the class, so that the registration below can reach its private fields.
struct AspectFitterFields {
    static constexpr auto aspectMode = &AspectFitter::m_aspectMode;
    static constexpr auto aspectRatio = &AspectFitter::m_aspectRatio;
};

} // namespace Engine

using Engine::AspectFitter;
using Engine::AspectFitterFields;

ORVALE_REGISTER_TYPE(AspectFitter, "Engine.AspectFitter") {
    type.Field("aspectMode", AspectFitterFields::aspectMode)
        .Field("aspectRatio", AspectFitterFields::aspectRatio)
        .Operation("Apply", &AspectFitter::Apply);
}

namespace Engine {

void AspectFitter::SetAspectMode(AspectMode mode) {
    m_aspectMode = mode;
    if (isActiveAndEnabled())
        Apply();
}

void AspectFitter::SetAspectRatio(float ratio) {
    m_aspectRatio = ratio;
    if (isActiveAndEnabled())
        Apply();
}

void AspectFitter::OnEnabled() {
    Apply();
}

void AspectFitter::Apply() {
    UIRect* r = GetComponent<UIRect>();
    if (!r || m_aspectMode == AspectMode::None)
        return;
    const float ratio = m_aspectRatio > 0 ? m_aspectRatio : 1;
    const Rect own = r->rect();
    switch (m_aspectMode) {
    case AspectMode::None:
        break;
    // At ratio 2, a width of 200 gives a height of 100.
    case AspectMode::WidthControlsHeight:
        r->SetSizeWithCurrentAnchors(RectAxis::Vertical, own.width / ratio);
        break;
    case AspectMode::HeightControlsWidth:
        r->SetSizeWithCurrentAnchors(RectAxis::Horizontal, own.height * ratio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        UIRect* parent = r->parentRect();
        if (!parent)
            return;
        const Vec2 p = r->parentSize();
        // Starts from the parent's full width. For an 800x600 parent and ratio 2 this is 800x400,
        // which fits; enveloping switches to the full height, 1200x600.
        Vec2 size{p.x, p.x / ratio};
        const bool tooTall = size.y > p.y;
        // Fitting keeps the whole rectangle inside; enveloping covers the parent completely.
        if (tooTall == (m_aspectMode == AspectMode::FitInParent))
            size = {p.y * ratio, p.y};
        // With the anchors on the parent's corners, the size delta is the difference from the
        // parent's size: (0, -200) for the fitted 800x400 above.
        r->SetAnchors({0, 0}, {1, 1});
        r->SetAnchoredPosition({0, 0});
        r->SetSizeDelta({size.x - p.x, size.y - p.y});
        break;
    }
    }
}

} // namespace Engine
