/*
 * Tests a point against half the size per axis: a size of 2 by 1 reaches x = ±1 and y = ±0.5,
 * edges included.
 */
#include "engine/input/collider_box.h"

#include <cmath>

namespace Engine {

ORVALE_REGISTER_TYPE(ColliderBox, "Engine.ColliderBox") {
    type.Base<Collider>().Field("size", &ColliderBox::size);
}

bool ColliderBox::ContainsShapePoint(Vec2 point) const {
    return std::fabs(point.x) <= std::fabs(size.x) * 0.5f && std::fabs(point.y) <= std::fabs(size.y) * 0.5f;
}

} // namespace Engine
