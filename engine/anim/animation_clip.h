#pragma once
// Animation clips: keyed values of a transform (local position, Euler angles, scale) and a list
// of sprite keys, over time, played by an animator state.

#include "engine/math/keyframe_curve.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Transform;

/// One curve per axis of a vector property; an axis without keys is left as it is.
struct AxisCurves {
    KeyframeCurve x, y, z;

    /// True when at least one axis has keys.
    bool animated() const { return !x.keys.empty() || !y.keys.empty() || !z.keys.empty(); }
};

/// From `time` on, the clip shows the sprite named `sprite` (a resource path), until the next key.
struct SpriteKey {
    float time = 0;
    std::string sprite;
};

/// A clip of keyed transform values and sprite keys. Immutable once loaded; shared by the animators
/// whose controller holds it.
struct AnimationClip {
    std::string name;
    /// Whether the clip starts over at its end; otherwise it holds its last keys.
    bool loop = false;
    /// Seconds of one pass; 0 means "up to the last key".
    float length = 0;
    AxisCurves localPosition;
    /// Degrees, applied as Euler angles of the local rotation (z for the 2D turn).
    AxisCurves localEulerAngles;
    AxisCurves localScale;
    /// In ascending time.
    std::vector<SpriteKey> sprites;

    /// Seconds of one pass: `length`, or the time of the last key of any curve or sprite.
    float Duration() const;
    /// The time inside the clip for `seconds` since the state began: wrapped for a looping clip,
    /// held at the end otherwise.
    float LocalTime(double seconds) const;
    /// Writes the animated properties at local time `t` into `transform`; others stay as they are.
    void ApplyTo(Transform& transform, float t) const;
    /// The sprite shown at local time `t`: the last sprite key at or before it, or empty.
    std::string_view SpriteAt(float t) const;
};

} // namespace Engine
