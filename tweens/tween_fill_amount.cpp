/*
 * Each update blends the two ends by the factor and writes the result to the image. Reads and
 * writes share one cached lookup, so an object without an image simply leaves the tween without
 * effect.
 */
#include "tweens/tween_fill_amount.h"

#include "engine/math/mathf.h"
#include "engine/ui/ui_image.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenFillAmount, "Tweens.TweenFillAmount") {
    type.Base<Tween>().Field("from", &TweenFillAmount::from).Field("to", &TweenFillAmount::to);
}

Engine::UIImage* TweenFillAmount::Image() {
    // The flag is set even when the lookup finds nothing, so an image added after the first use
    // stays unnoticed.
    if (!cached) {
        cached = true;
        image = GetComponent<Engine::UIImage>();
    }
    return image.Get();
}

float TweenFillAmount::value() {
    Engine::UIImage* i = Image();
    return i ? i->fillAmount() : 0.0f;
}

void TweenFillAmount::SetValue(float amount) {
    if (Engine::UIImage* i = Image())
        i->SetFillAmount(amount);
}

void TweenFillAmount::OnUpdate(float factor, bool) {
    SetValue(Engine::Lerp(from, to, factor));
}

TweenFillAmount* TweenFillAmount::Begin(Engine::SceneObject* target, float duration, float fillAmount) {
    TweenFillAmount* t = Tween::Begin<TweenFillAmount>(target, duration);
    if (!t)
        return nullptr;
    t->from = t->value();
    t->to = fillAmount;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
