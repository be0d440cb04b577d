#include "engine/math/keyframe_curve.h"

#include <algorithm>

namespace Engine {

namespace {

// Up to this many keys a linear scan beats binary search (and most tweens have two).
constexpr size_t kLinearScanKeys = 8;

bool KeyTimeLess(float t, const Keyframe& k) {
    return t < k.time;
}

} // namespace

KeyframeCurve::KeyframeCurve(std::initializer_list<Keyframe> initial) : keys(initial) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

KeyframeCurve KeyframeCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return KeyframeCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

KeyframeCurve KeyframeCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return KeyframeCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

int KeyframeCurve::AddKey(Keyframe key) {
    auto it = std::upper_bound(keys.begin(), keys.end(), key.time, KeyTimeLess);
    it = keys.insert(it, key);
    return static_cast<int>(it - keys.begin());
}

float KeyframeCurve::Evaluate(float t) const {
    const size_t n = keys.size();
    if (n == 0) {
        return 0.0f;
    }
    if (n == 1 || t <= keys.front().time) {
        return keys.front().value;
    }
    if (t >= keys.back().time) {
        return keys.back().value;
    }
    // Find the first key after t; the segment is [next - 1, next] and has positive duration.
    size_t next;
    if (n <= kLinearScanKeys) {
        next = 1;
        while (next < n - 1 && keys[next].time <= t) {
            ++next;
        }
    } else {
        next = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), t, KeyTimeLess) - keys.begin());
    }
    if (next >= n) {
        // Only a NaN t gets here: every comparison failed.
        return keys.back().value;
    }
    const Keyframe& k0 = keys[next - 1];
    const Keyframe& k1 = keys[next];
    float dt = k1.time - k0.time;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

} // namespace Engine
