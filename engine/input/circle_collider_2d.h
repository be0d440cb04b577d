#pragma once
// A circle collider centred on its offset ("Engine.CircleCollider2D").

#include "engine/input/collider_2d.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
public:
    /// In the object's local units; a negative radius contains nothing.
    float radius = 0.5f;

protected:
    bool ContainsShapePoint(Vec2 point) const override;
};

} // namespace Engine
