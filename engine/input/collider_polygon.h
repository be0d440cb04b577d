#pragma once
// A polygon collider ("Engine.ColliderPolygon"): one closed outline through `points`, in either
// winding, convex or not. Where the outline crosses itself, the even-odd rule decides.

#include "engine/input/collider.h"

#include <vector>

namespace Engine {

class ColliderPolygon : public Collider {
public:
    /// The outline's corners in the object's local units, relative to the offset; the last joins
    /// the first. Fewer than three points contain nothing.
    std::vector<Vec2> points;

protected:
    bool ContainsShapePoint(Vec2 point) const override;
};

} // namespace Engine
