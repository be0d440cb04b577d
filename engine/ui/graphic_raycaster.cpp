/*
 * Collects the graphics of one canvas tree that lie under a screen point. Raycast() walks the tree
 * in drawing order, puts each graphic through flag, clip and shape tests, then appends the hits to
 * the caller's list from front to back. Hits of other raycasters already in that list stay where
 * they are.
 */
#include "engine/ui/graphic_raycaster.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/internal/canvas_walk.h"

#include <algorithm>

using Engine::GraphicRaycaster;

ORVALE_REGISTER_TYPE(GraphicRaycaster, "Engine.GraphicRaycaster") {}

namespace Engine {

Canvas* GraphicRaycaster::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>();
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas()->sortOrder() : 0;
}

void GraphicRaycaster::Raycast(const PointerEvent& event, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    // A canvas bound to a camera is off-screen: nothing a pointer touches is on it.
    if (!c || !c->isActiveAndEnabled() || c->rootCanvas()->isOffScreen())
        return;
    // Callers may ask outside the event system's own frame step, so the layout is refreshed here
    // as well.
    c->UpdateLayout();
    const Vec2 p = event.position;
    const int sortOrder = c->rootCanvas()->sortOrder();
    std::vector<RaycastResult> hits;
    int depth = 0;
    // Only this canvas's tree is walked; the canvas of a nested raycaster is part of it.
    Detail::WalkCanvas(*c, [&](const Detail::WalkState& s) {
        for (const auto& component : s.object->components()) {
            auto* g = dynamic_cast<Graphic*>(component.get());
            if (!g || !g->isActiveAndEnabled())
                continue;
            // Counted before the filters below, so graphics that take no hits still use up a depth
            // and the value stays a position in drawing order.
            const int myDepth = depth++;
            if (!g->raycastTarget() || !s.blocksRaycasts)
                continue;
            // The clip is compared with the untransformed point, before the conversion to local
            // units.
            if (s.hasClip && !(p.x >= s.clip.xMin() && p.x <= s.clip.xMax() && p.y >= s.clip.yMin() &&
                               p.y <= s.clip.yMax()))
                continue;
            Detail::Xform inv;
            // A transform without an inverse, such as one with zero scale, cannot map the point
            // back.
            if (!Detail::Invert(s.xf, inv))
                continue;
            if (!g->HitTest(inv.Apply(p)))
                continue;
            RaycastResult r;
            r.sceneObject = s.object;
            r.module = this;
            r.depth = myDepth;
            r.sortingOrder = sortOrder;
            r.screenPosition = p;
            r.worldPosition = {p.x, p.y, s.object->transform.position().z};
            hits.push_back(r);
        }
    });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    for (auto& h : hits) {
        // Numbering continues after earlier hits: with two in the list, the first one here gets 2.
        h.index = static_cast<int>(results.size());
        results.push_back(h);
    }
}

} // namespace Engine
