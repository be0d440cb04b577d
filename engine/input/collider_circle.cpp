/*
 * Compares squared lengths, so no root is needed; radius 0 contains just the centre, and a
 * negative radius is refused before squaring.
 */
#include "engine/input/collider_circle.h"

namespace Engine {

ORVALE_REGISTER_TYPE(ColliderCircle, "Engine.ColliderCircle") {
    type.Base<Collider>().Field("radius", &ColliderCircle::radius);
}

bool ColliderCircle::ContainsShapePoint(Vec2 point) const {
    return radius >= 0 && point.SqrMagnitude() <= radius * radius;
}

} // namespace Engine
