#pragma once
// A rectangle collider centred on its offset ("Engine.ColliderBox").

#include "engine/input/collider.h"

namespace Engine {

class ColliderBox : public Collider {
public:
    /// Width and height in the object's local units; a negative size reads as its magnitude.
    Vec2 size{1, 1};

protected:
    bool ContainsShapePoint(Vec2 point) const override;
};

} // namespace Engine
