/*
 * Each update blends the two sizes and writes the result to the object's UI rectangle. Reads and
 * writes fetch the rectangle anew, and share one flag that keeps a missing one from being reported
 * repeatedly.
 */
#include "tweens/tween_size_delta.h"

#include "engine/core/log.h"
#include "engine/ui/ui_rect.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenSizeDelta, "Tweens.TweenSizeDelta") {
    type.Base<Tween>()
        .Field("from", &TweenSizeDelta::from)
        .Field("to", &TweenSizeDelta::to)
        .Operation("SetCurrentValueToStart", &TweenSizeDelta::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenSizeDelta::SetCurrentValueToEnd);
}

Engine::UIRect* TweenSizeDelta::Rectangle() {
    // With no cached result, a rectangle added after the tween has started is picked up at the
    // next access.
    Engine::UIRect* rect = GetComponent<Engine::UIRect>();
    if (!rect)
        ReportMissingRectangleOnce(*this, "TweenSizeDelta", mReportedMissing);
    return rect;
}

Engine::Vec2 TweenSizeDelta::value() {
    Engine::UIRect* rect = Rectangle();
    return rect ? rect->sizeDelta() : Engine::Vec2{0, 0};
}

void TweenSizeDelta::SetValue(Engine::Vec2 sizeDelta) {
    if (Engine::UIRect* rect = Rectangle())
        rect->SetSizeDelta(sizeDelta);
}

void TweenSizeDelta::OnUpdate(float factor, bool) {
    // Factors outside 0..1 extrapolate: from width 100 to 200, factor 1.1 gives 210.
    SetValue(from * (1 - factor) + to * factor);
}

TweenSizeDelta* TweenSizeDelta::Begin(Engine::SceneObject* target, float duration, Engine::Vec2 size) {
    TweenSizeDelta* t = Tween::Begin<TweenSizeDelta>(target, duration);
    if (!t)
        return nullptr;
    // Without a rectangle this start is (0, 0), and the lookup reports it.
    t->from = t->value();
    t->to = size;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
