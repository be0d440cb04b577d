#pragma once

#include "engine/math/vec.h"

namespace Engine {

/// An axis-aligned rectangle from its minimum corner (x, y) and size; == compares exactly.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vec2 position_, Vec2 size_)
        : x(position_.x), y(position_.y), width(size_.x), height(size_.y) {}

    /// Builds the rectangle spanning xmin..xmax and ymin..ymax.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 position() const { return {x, y}; }

    /// True for points inside, counting the min edges and excluding the max edges.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    /// True when the interiors intersect; rectangles that only touch along an edge do not overlap.
    constexpr bool Overlaps(Rect o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }

    friend constexpr bool operator==(Rect a, Rect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

} // namespace Engine
