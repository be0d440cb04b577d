#pragma once

#include "engine/math/vec.h"

namespace Engine {

/// A rotation as a unit quaternion (x, y, z vector part, w scalar part); angles in the API are degrees.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    /// Rotation by Euler angles in degrees, applied about z first, then x, then y (q = qy * qx * qz).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Reads the Euler angles back, each in 0..360 (a −90° turn about z reads (0, 0, 270)).
    /// NOTE: at x = ±90° (gimbal lock) z reads 0 and y carries the whole turn.
    Vec3 eulerAngles() const;
    /// Rotation by deg degrees about axis (normalised here; a zero axis gives the identity).
    static Quaternion AngleAxis(float deg, Vec3 axis);

    /// Same rotation with unit length; the identity for a zero quaternion.
    Quaternion Normalized() const;
    /// The opposite rotation (conjugate divided by squared length).
    static Quaternion Inverse(Quaternion q);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Smallest angle in degrees that turns a into b (0..180).
    static float Angle(Quaternion a, Quaternion b);
    /// Spherical interpolation along the shorter arc, t clamped to 0..1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    /// Spherical interpolation along the shorter arc, t not clamped.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped; cheaper than Slerp.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    /// Turns from towards to by at most maxDegreesDelta, never overshooting.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    /// Composition: (a * b) applied to v rotates by b first, then by a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    /// Rotates a vector (q is assumed unit length).
    friend constexpr Vec3 operator*(Quaternion q, Vec3 v) {
        // v' = v + 2w(u × v) + 2u × (u × v), with u the vector part.
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vec3::Cross(u, t);
    }
    /// Approximate: true when |Dot(a, b)| ≥ 1 − 1e-6, i.e. the same rotation within ~0.16°.
    /// q and −q describe the same rotation, so they compare equal.
    friend bool operator==(Quaternion a, Quaternion b);
};

} // namespace Engine
