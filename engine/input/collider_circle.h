#pragma once
// A circle collider centred on its offset ("Engine.ColliderCircle").

#include "engine/input/collider.h"

namespace Engine {

class ColliderCircle : public Collider {
public:
    /// In the object's local units; a negative radius contains nothing.
    float radius = 0.5f;

protected:
    bool ContainsShapePoint(Vec2 point) const override;
};

} // namespace Engine
