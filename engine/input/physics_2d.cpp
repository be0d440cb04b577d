/*
 * Finds which active Collider2D components of the current runtime lie under a point. Both world
 * queries walk the components and keep the hits, so their cost grows with the number of active
 * components. A screen point first goes through the current ScreenToWorld mapping.
 */
#include "engine/input/physics_2d.h"

#include "engine/core/runtime.h"
#include "engine/input/collider_2d.h"
#include "engine/input/screen_to_world.h"

#include <algorithm>

namespace Engine {

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint) {
    std::vector<Collider2D*> hits;
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime)
        return hits;
    // The walk is in hierarchy order, bottom of the pile first; the caller wants the top first.
    runtime->VisitActiveComponents([&](Component& c) {
        if (auto* collider = dynamic_cast<Collider2D*>(&c); collider && collider->OverlapPoint(worldPoint))
            hits.push_back(collider);
    });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint) {
    Collider2D* top = nullptr;
    if (Runtime* runtime = Runtime::CurrentOrNull())
        runtime->VisitActiveComponents([&](Component& c) {
            // A later hit overwrites an earlier one, so the last in the walk, the topmost, wins.
            if (auto* collider = dynamic_cast<Collider2D*>(&c);
                collider && collider->OverlapPoint(worldPoint))
                top = collider;
        });
    return top;
}

Collider2D* Physics2D::OverlapScreenPoint(Vec2 screenPoint) {
    return OverlapPoint(ScreenToWorld::Convert(screenPoint));
}

} // namespace Engine
