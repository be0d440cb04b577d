/*
 * Keeps both ends as Euler angles and converts them to a quaternion at each update, either before
 * interpolating or after. The object's local rotation is the only rotation read or written.
 */
#include "tweens/tween_rotation.h"

#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenRotation, "Tweens.TweenRotation") {
    type.Base<Tween>()
        .Field("from", &TweenRotation::from)
        .Field("to", &TweenRotation::to)
        .Field("quaternionLerp", &TweenRotation::quaternionLerp)
        .Operation("SetCurrentValueToStart", &TweenRotation::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenRotation::SetCurrentValueToEnd);
}

Engine::Quaternion TweenRotation::value() const {
    return transform().localRotation;
}

void TweenRotation::SetValue(Engine::Quaternion rotation) {
    transform().localRotation = rotation;
}

void TweenRotation::OnUpdate(float factor, bool) {
    // From 350 to 10 degrees about one axis, the halfway point here is 0, while the per-angle path
    // below gives 180.
    if (quaternionLerp) {
        SetValue(Engine::Quaternion::Slerp(Engine::Quaternion::Euler(from), Engine::Quaternion::Euler(to),
                                           factor));
        return;
    }
    // Separate angles allow turns a quaternion cannot tell apart: 0 to 720 spins twice, while the
    // branch above sees two equal rotations.
    SetValue(Engine::Quaternion::Euler(Engine::Lerp(from.x, to.x, factor), Engine::Lerp(from.y, to.y, factor),
                                       Engine::Lerp(from.z, to.z, factor)));
}

TweenRotation* TweenRotation::Begin(Engine::SceneObject* target, float duration, Engine::Quaternion rot) {
    TweenRotation* t = Tween::Begin<TweenRotation>(target, duration);
    if (!t)
        return nullptr;
    t->from = t->value().eulerAngles();
    t->to = rot.eulerAngles();
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
