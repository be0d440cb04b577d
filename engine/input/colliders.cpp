/*
 * Answers point queries by walking the current runtime's active components and asking each
 * collider whether it contains the point. Walk order alone decides what is on top, so both
 * world-space queries depend on it; the screen query maps its point to world space and reuses the
 * single-hit one. Without a runtime nothing is hit.
 */
#include "engine/input/colliders.h"

#include "engine/core/runtime.h"
#include "engine/input/collider.h"
#include "engine/input/screen_to_world.h"

#include <algorithm>

namespace Engine {

std::vector<Collider*> Colliders::OverlapPointAll(Vec2 worldPoint) {
    std::vector<Collider*> hits;
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime)
        return hits;
    // The walk is in hierarchy order, bottom of the pile first; the caller wants the top first.
    runtime->VisitActiveComponents([&](Component& c) {
        if (auto* collider = dynamic_cast<Collider*>(&c); collider && collider->Contains(worldPoint))
            hits.push_back(collider);
    });
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Collider* Colliders::OverlapPoint(Vec2 worldPoint) {
    Collider* top = nullptr;
    if (Runtime* runtime = Runtime::CurrentOrNull())
        runtime->VisitActiveComponents([&](Component& c) {
            // Later hits overwrite earlier ones, so the last in the walk, the topmost, remains.
            if (auto* collider = dynamic_cast<Collider*>(&c); collider && collider->Contains(worldPoint))
                top = collider;
        });
    return top;
}

Collider* Colliders::OverlapScreenPoint(Vec2 screenPoint) {
    return OverlapPoint(ScreenToWorld::Convert(screenPoint));
}

} // namespace Engine
