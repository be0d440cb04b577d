/*
 * Each update lerps between the two hues and writes the result into the material of the graphic.
 * The lookup runs once and its result, even an empty one, serves later reads and writes.
 */
#include "tweens/tween_hue.h"

#include "engine/math/mathf.h"
#include "engine/ui/graphic.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenHue, "Tweens.TweenHue") {
    type.Base<Tween>()
        .Field("from", &TweenHue::from)
        .Field("to", &TweenHue::to)
        .Operation("SetCurrentValueToStart", &TweenHue::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenHue::SetCurrentValueToEnd);
}

Engine::Graphic* TweenHue::Graphic() {
    if (!mCached) {
        mCached = true;
        mMat = GetComponent<Engine::Graphic>();
    }
    return mMat.Get();
}

float TweenHue::value() {
    Engine::Graphic* g = Graphic();
    return g ? g->material().GetFloat(Engine::Material::kHue, 0) : 0.0f;
}

void TweenHue::SetValue(float hue) {
    if (Engine::Graphic* g = Graphic())
        g->material().SetFloat(Engine::Material::kHue, hue);
}

void TweenHue::OnUpdate(float factor, bool) {
    // Hues are blended as plain numbers, without wrapping: from 0.9 to 0.1 the halfway value is
    // 0.5, not 0.
    SetValue(Engine::Lerp(from, to, factor));
}

TweenHue* TweenHue::Begin(Engine::SceneObject* target, float duration, float hue) {
    TweenHue* t = Tween::Begin<TweenHue>(target, duration);
    if (!t)
        return nullptr;
    // The start is captured before the run, so a restarted tween continues from the hue now in the
    // material.
    t->from = t->value();
    t->to = hue;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
