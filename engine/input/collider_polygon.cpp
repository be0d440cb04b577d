#include "engine/input/collider_polygon.h"

#include <algorithm>
#include <cmath>

namespace Engine {

ORVALE_REGISTER_TYPE(ColliderPolygon, "Engine.ColliderPolygon") {
    type.Base<Collider>().Field("points", &ColliderPolygon::points);
}

namespace {

// Points this close to an edge (in local units) count as on the outline, so the outline is
// inside as it is for boxes and circles, whatever way the crossing test would round.
constexpr float kOutlineTolerance = 1e-4f;

bool OnSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float lengthSq = ab.SqrMagnitude();
    float t = lengthSq > 0 ? std::clamp(Vec2::Dot(p - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).SqrMagnitude() <= kOutlineTolerance * kOutlineTolerance;
}

} // namespace

bool ColliderPolygon::ContainsShapePoint(Vec2 point) const {
    const size_t n = points.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[i], b = points[j];
        if (OnSegment(point, a, b))
            return true;
        // Even-odd rule: count the edges a ray to +x crosses; half-open in y so a vertex on the
        // ray is counted once.
        if ((a.y > point.y) != (b.y > point.y)) {
            float x = a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (point.x < x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace Engine
