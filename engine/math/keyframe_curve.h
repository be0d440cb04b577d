#pragma once

#include <initializer_list>
#include <vector>

namespace Engine {

/// One key of a curve: value at time, with the slopes (value per second) arriving and leaving.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

/// A value over time through keyframes, cubic Hermite between neighbours and held flat outside.
class KeyframeCurve {
public:
    /// Keys in ascending time; AddKey and the constructors keep that order (equal times keep insertion
    /// order).
    std::vector<Keyframe> keys;

    KeyframeCurve() = default;
    /// Builds a curve from keys in any order (sorted here).
    KeyframeCurve(std::initializer_list<Keyframe> initial);

    /// Straight line from (t0, v0) to (t1, v1): both tangents equal the slope.
    static KeyframeCurve Linear(float t0, float v0, float t1, float v1);
    /// S-shaped move from (t0, v0) to (t1, v1): flat tangents at both ends.
    static KeyframeCurve EaseInOut(float t0, float v0, float t1, float v1);

    /// Inserts key in time order and returns its index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

    /// Value at t: first key's value before it, last key's after it, 0 with no keys. Never allocates.
    float Evaluate(float t) const;
};

} // namespace Engine
