/*
 * Each update blends the two scales per axis and writes the result to the transform's local scale,
 * so a parent's scale still applies on top.
 */
#include "tweens/tween_scale.h"

#include "engine/core/transform.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenScale, "Tweens.TweenScale") {
    type.Base<Tween>()
        .Field("from", &TweenScale::from)
        .Field("to", &TweenScale::to)
        .Operation("SetCurrentValueToStart", &TweenScale::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenScale::SetCurrentValueToEnd);
}

Engine::Vec3 TweenScale::value() const {
    return transform().localScale;
}

void TweenScale::SetValue(Engine::Vec3 scale) {
    transform().localScale = scale;
}

void TweenScale::OnUpdate(float factor, bool) {
    // The unclamped blend lets a curve overshoot: from 1 to 2, factor 1.1 gives 2.1.
    SetValue(from * (1 - factor) + to * factor);
}

TweenScale* TweenScale::Begin(Engine::SceneObject* target, float duration, Engine::Vec3 scale) {
    TweenScale* t = Tween::Begin<TweenScale>(target, duration);
    if (!t)
        return nullptr;
    // Reading the current scale first avoids a jump when the run starts.
    t->from = t->value();
    t->to = scale;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
