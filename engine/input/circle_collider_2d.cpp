/*
 * Tests a point by squared distance; checking the sign first stops a negative radius from squaring
 * into a valid one.
 */
#include "engine/input/circle_collider_2d.h"

namespace Engine {

ORVALE_REGISTER_TYPE(CircleCollider2D, "Engine.CircleCollider2D") {
    type.Base<Collider2D>().Field("radius", &CircleCollider2D::radius);
}

bool CircleCollider2D::ContainsShapePoint(Vec2 point) const {
    return radius >= 0 && point.SqrMagnitude() <= radius * radius;
}

} // namespace Engine
