#pragma once
// Point queries against the running 2D colliders of the open scenes.
//
// Which collider is on top: the one whose object comes last in hierarchy order (scenes in
// opening order, the persistent scene last; depth first, so a child lies above its parent and a
// later sibling above an earlier one; on one object, the later component). That is the order the
// scene is drawn in, so the collider picked is the one of the piece the child sees on top. The z
// coordinate plays no part.

#include "engine/math/vec.h"

#include <vector>

namespace Engine {

class Collider;

class Colliders {
public:
    /// The topmost running collider containing `worldPoint`, or null.
    static Collider* OverlapPoint(Vec2 worldPoint);
    /// Every running collider containing `worldPoint`, topmost first.
    static std::vector<Collider*> OverlapPointAll(Vec2 worldPoint);
    /// The topmost collider under a screen point, mapped through ScreenToWorld.
    static Collider* OverlapScreenPoint(Vec2 screenPoint);
};

} // namespace Engine
