/*
 * Registers a box shape with its size and tests points against half of it on each axis, edges
 * included.
 */
#include "engine/input/box_collider_2d.h"

#include <cmath>

namespace Engine {

ORVALE_REGISTER_TYPE(BoxCollider2D, "Engine.BoxCollider2D") {
    type.Base<Collider2D>().Field("size", &BoxCollider2D::size);
}

bool BoxCollider2D::ContainsShapePoint(Vec2 point) const {
    return std::fabs(point.x) <= std::fabs(size.x) * 0.5f && std::fabs(point.y) <= std::fabs(size.y) * 0.5f;
}

} // namespace Engine
