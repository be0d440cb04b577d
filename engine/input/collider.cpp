#include "engine/input/collider.h"

#include <cmath>

namespace Engine {

ORVALE_REGISTER_TYPE(Collider, "Engine.Collider") {
    type.Field("offset", &Collider::offset);
}

Vec2 Collider::WorldToShape(Vec2 worldPoint) const {
    return transform().InverseTransformPoint(Vec3(worldPoint)).XY() - offset;
}

bool Collider::Contains(Vec2 worldPoint) const {
    if (!isActiveAndEnabled())
        return false;
    // A zero scale anywhere up the hierarchy collapses the shape; the inverse mapping would send
    // every point to the origin and count it as inside.
    Vec3 scale = transform().lossyScale();
    if (scale.x == 0 || scale.y == 0 || !std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y))
        return false;
    return ContainsShapePoint(WorldToShape(worldPoint));
}

} // namespace Engine
