#pragma once

#include "engine/math/mathf.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Engine {

/// Vectors shorter than this normalise to zero instead of blowing up.
inline constexpr float kNormalizeEpsilon = 1e-5f;

/// A 2D vector of floats; == compares exactly.
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Down() { return {0, -1}; }
    static constexpr Vec2 Right() { return {1, 0}; }
    static constexpr Vec2 Left() { return {-1, 0}; }

    /// Length of the vector.
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    /// Squared length (no square root).
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    /// Unit vector in the same direction, or zero for a (near) zero vector.
    Vec2 Normalized() const {
        float m = Magnitude();
        return m > kNormalizeEpsilon ? Vec2{x / m, y / m} : Zero();
    }

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    /// Component-wise product.
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static float Distance(Vec2 a, Vec2 b) { return Vec2{a.x - b.x, a.y - b.y}.Magnitude(); }
    static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// Interpolates a → b with t clamped to 0..1.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    /// Moves current towards target by at most maxDistanceDelta without overshooting.
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
        Vec2 d{target.x - current.x, target.y - current.y};
        float dist = d.Magnitude();
        if (dist <= maxDistanceDelta || dist == 0.0f) {
            return target;
        }
        float k = maxDistanceDelta / dist;
        return {current.x + d.x * k, current.y + d.y * k};
    }

    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x, y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s, y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s) {
        x /= s, y /= s;
        return *this;
    }
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

/// A 3D vector of floats; == compares exactly. +y is up, +x right, +z forward.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    /// Lifts a 2D vector onto the z = 0 plane (explicit so a Vec2 never turns 3D by accident).
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }

    /// Drops z.
    constexpr Vec2 XY() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    /// Unit vector in the same direction, or zero for a (near) zero vector.
    Vec3 Normalized() const {
        float m = Magnitude();
        return m > kNormalizeEpsilon ? Vec3{x / m, y / m, z / m} : Zero();
    }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Right-handed cross product: Cross(Right, Up) == Forward.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Component-wise product.
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude(); }
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Interpolates a → b with t clamped to 0..1.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    /// Moves current towards target by at most maxDistanceDelta without overshooting.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
        Vec3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float dist = d.Magnitude();
        if (dist <= maxDistanceDelta || dist == 0.0f) {
            return target;
        }
        float k = maxDistanceDelta / dist;
        return {current.x + d.x * k, current.y + d.y * k, current.z + d.z * k};
    }

    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s, y /= s, z /= s;
        return *this;
    }
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

/// Per-axis box test: |a.x − b.x| < eps and the same for y and z (strict; not a distance).
inline bool ApproximatelyEqual(Vec3 a, Vec3 b, float eps = kNormalizeEpsilon) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

/// A 2D vector of signed 32-bit integers, used for grid cells (x = column, y = row).
struct Vec2i {
    int32_t x = 0, y = 0;

    constexpr Vec2i() = default;
    constexpr Vec2i(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    static constexpr Vec2i Zero() { return {0, 0}; }
    static constexpr Vec2i One() { return {1, 1}; }

    constexpr Vec2i operator-() const { return {-x, -y}; }
    constexpr Vec2i& operator+=(Vec2i o) {
        x += o.x, y += o.y;
        return *this;
    }
    constexpr Vec2i& operator-=(Vec2i o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    friend constexpr Vec2i operator+(Vec2i a, Vec2i b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2i operator-(Vec2i a, Vec2i b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr bool operator==(Vec2i a, Vec2i b) { return a.x == b.x && a.y == b.y; }
};

} // namespace Engine

/// Hashes a grid cell so Vec2i can key unordered containers.
template <>
struct std::hash<Engine::Vec2i> {
    std::size_t operator()(Engine::Vec2i v) const noexcept {
        uint64_t packed = (uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y);
        return std::hash<uint64_t>{}(packed);
    }
};
