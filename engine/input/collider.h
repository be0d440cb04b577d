#pragma once
// A 2D collider: a shape on a scene object that point queries test touches against. The shape is
// given in the object's local space and follows its transform (position, rotation about z,
// scale, and those of its parents); `offset` moves it within that space.
//
// A point is tested by mapping it into the object's local space, so a non-uniform scale stretches
// every shape with the object (a circle becomes an ellipse), and a rotation about x or y is read
// only through its effect on x and y. An object scaled to zero on x or y contains nothing.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace Engine {

class Collider : public Component {
public:
    /// Where the shape's centre (its local origin) sits in the object's local space.
    Vec2 offset;

    /// True when `worldPoint` (x, y at depth 0) lies inside the shape or on its outline; false
    /// while the collider is not running.
    bool Contains(Vec2 worldPoint) const;
    /// The world point mapped into the shape's own space (local space minus the offset).
    Vec2 WorldToShape(Vec2 worldPoint) const;

protected:
    /// Whether a point of the shape's own space lies inside (outline included).
    virtual bool ContainsShapePoint(Vec2 point) const = 0;
};

} // namespace Engine
