#pragma once
// A rectangle collider centred on its offset ("Engine.BoxCollider2D").

#include "engine/input/collider_2d.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
public:
    /// Width and height in the object's local units; a negative size reads as its magnitude.
    Vec2 size{1, 1};

protected:
    bool ContainsShapePoint(Vec2 point) const override;
};

} // namespace Engine
