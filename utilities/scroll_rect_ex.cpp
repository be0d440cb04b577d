/*
 * Splits drag handling between the base scroll view and the ancestors. OnBeginDrag picks the side
 * and stores it in routeToParent, OnDrag and OnEndDrag follow that flag, and OnEndDrag clears it
 * last.
 */
#include "utilities/scroll_rect_ex.h"

#include <cmath>

using Orvale::Utilities::UI::ScrollRectEx;

ORVALE_REGISTER_TYPE(ScrollRectEx, "Orvale.Utilities.UI.ScrollRectEx") {
    type.Base<Engine::ScrollView>();
}

namespace Orvale::Utilities::UI {

template <class H, class F>
void ScrollRectEx::DoForParents(F&& call) {
    // Starts at the parent: from this object the walk would reach this view's own handler and
    // recurse without end.
    Engine::UIEvents::ExecuteHierarchy<H>(sceneObject().parent(), call, Engine::UIEvents::HierarchyDelivery::EveryHandler);
}

void ScrollRectEx::OnInitializePotentialDrag(Engine::PointerEvent& event) {
    // The direction is not known yet, so both sides get this notification.
    DoForParents<Engine::IInitializePotentialDragHandler>(
        [&](Engine::IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(event); });
    Engine::ScrollView::OnInitializePotentialDrag(event);
}

void ScrollRectEx::OnBeginDrag(Engine::PointerEvent& event) {
    const float dx = std::abs(event.delta.x);
    const float dy = std::abs(event.delta.y);
    // On a view that scrolls only vertically, delta (5, -2) gives dx 5 > dy 2 and goes to the
    // ancestors.
    if ((!horizontal() && dx > dy) || (!vertical() && dx < dy)) {
        routeToParent = true;
        DoForParents<Engine::IBeginDragHandler>([&](Engine::IBeginDragHandler& h) { h.OnBeginDrag(event); });
    } else {
        routeToParent = false;
        Engine::ScrollView::OnBeginDrag(event);
    }
}

void ScrollRectEx::OnDrag(Engine::PointerEvent& event) {
    if (routeToParent)
        DoForParents<Engine::IDragHandler>([&](Engine::IDragHandler& h) { h.OnDrag(event); });
    else
        Engine::ScrollView::OnDrag(event);
}

void ScrollRectEx::OnEndDrag(Engine::PointerEvent& event) {
    if (routeToParent)
        DoForParents<Engine::IEndDragHandler>([&](Engine::IEndDragHandler& h) { h.OnEndDrag(event); });
    else
        Engine::ScrollView::OnEndDrag(event);
    routeToParent = false;
}

} // namespace Orvale::Utilities::UI
