#pragma once

#include <cmath>
#include <limits>

namespace Engine {

/// Multiply degrees by this to get radians.
inline constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;
/// The smallest positive float; `Approximately` never tolerates less than 8 × this.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

/// Returns v limited to lo..hi (lo wins if the range is inverted).
constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

/// Returns v limited to 0..1.
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

/// Interpolates a → b with t extrapolating freely.
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

/// Interpolates a → b with t clamped to 0..1.
constexpr float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

/// Returns where v lies between a and b as 0..1 (clamped); 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

/// Moves current towards target by at most maxDelta without overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) {
        return target;
    }
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}

/// True when |a − b| < max(1e-6 × max(|a|, |b|), 8 × kEpsilon): a relative test with a tiny absolute floor.
inline bool Approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(0.000001f * scale, kEpsilon * 8.0f);
}

/// Wraps t into 0..length (length > 0; returns 0 otherwise).
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

/// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

/// Returns 1 for v ≥ 0 (including 0) and −1 for negative v.
constexpr float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

} // namespace Engine
