/*
 * Evaluates a clip at a moment in time. LocalTime maps the seconds a state has run to a time
 * within one pass, and that value is what ApplyTo and SpriteAt expect.
 */
#include "engine/anim/animation_clip.h"

#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

float LastKeyTime(const KeyframeCurve& curve) {
    // Relies on keys being in ascending time, so the last one is the latest.
    return curve.keys.empty() ? 0.0f : curve.keys.back().time;
}

float LastKeyTime(const AxisCurves& curves) {
    return std::max({LastKeyTime(curves.x), LastKeyTime(curves.y), LastKeyTime(curves.z)});
}

Vec3 Overlay(const AxisCurves& curves, Vec3 current, float t) {
    if (!curves.x.keys.empty())
        current.x = curves.x.Evaluate(t);
    if (!curves.y.keys.empty())
        current.y = curves.y.Evaluate(t);
    if (!curves.z.keys.empty())
        current.z = curves.z.Evaluate(t);
    return current;
}

} // namespace

float AnimationClip::Duration() const {
    if (length > 0)
        return length;
    float last =
        std::max({LastKeyTime(localPosition), LastKeyTime(localEulerAngles), LastKeyTime(localScale)});
    if (!sprites.empty())
        last = std::max(last, sprites.back().time);
    return last;
}

float AnimationClip::LocalTime(double seconds) const {
    const double duration = Duration();
    // Also keeps fmod from dividing by a zero duration. For a 2-second clip, 5 seconds gives 1
    // when looping and 2 when not; exactly 4 seconds loops back to 0.
    if (seconds <= 0 || duration <= 0)
        return 0.0f;
    if (!loop)
        return static_cast<float>(std::min(seconds, duration));
    return static_cast<float>(std::fmod(seconds, duration));
}

void AnimationClip::ApplyTo(Transform& transform, float t) const {
    if (localPosition.animated())
        transform.localPosition = Overlay(localPosition, transform.localPosition, t);
    if (localEulerAngles.animated())
        transform.SetLocalEulerAngles(Overlay(localEulerAngles, transform.localEulerAngles(), t));
    if (localScale.animated())
        transform.localScale = Overlay(localScale, transform.localScale, t);
}

std::string_view AnimationClip::SpriteAt(float t) const {
    // Finds the first key later than `t`, so the one before it applies: with keys at 0, 0.5 and 1,
    // t = 0.5 gives the key at 0.5. The returned view points into the clip's own string.
    auto after = std::upper_bound(sprites.begin(), sprites.end(), t,
                                  [](float time, const SpriteKey& key) { return time < key.time; });
    if (after == sprites.begin())
        return {};
    return std::prev(after)->sprite;
}

} // namespace Engine
