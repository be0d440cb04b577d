/*
 * Slides a UI rectangle between two anchored positions as Tween delivers the eased factor. Reads
 * and writes both fetch the rectangle through cachedTransform, so a missing one yields (0, 0) or
 * no movement instead of a failure.
 */
#include "tweens/tween_anchored_position.h"

#include "engine/core/log.h"
#include "engine/ui/ui_rect.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenAnchoredPosition, "Tweens.TweenAnchoredPosition") {
    type.Base<Tween>()
        .Field("from", &TweenAnchoredPosition::from)
        .Field("to", &TweenAnchoredPosition::to)
        .Operation("SetCurrentValueToStart", &TweenAnchoredPosition::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenAnchoredPosition::SetCurrentValueToEnd);
}

Engine::UIRect* TweenAnchoredPosition::cachedTransform() {
    // While the handle is empty each call searches again, so a rectangle added later is still
    // found.
    if (Engine::UIRect* kept = mTrans.Get())
        return kept;
    Engine::UIRect* found = GetComponent<Engine::UIRect>();
    mTrans = found;
    if (!found)
        ReportMissingRectangleOnce(*this, "TweenAnchoredPosition", mReportedMissing);
    return found;
}

Engine::Vec2 TweenAnchoredPosition::value() {
    Engine::UIRect* rect = cachedTransform();
    return rect ? rect->anchoredPosition() : Engine::Vec2{0, 0};
}

void TweenAnchoredPosition::SetValue(Engine::Vec2 position) {
    if (Engine::UIRect* rect = cachedTransform())
        rect->SetAnchoredPosition(position);
}

void TweenAnchoredPosition::OnUpdate(float factor, bool) {
    // The weights are not limited: from x = 10 to x = 30, a factor of 1.2 gives -2 + 36 = 34, past
    // the end.
    SetValue(from * (1 - factor) + to * factor);
}

TweenAnchoredPosition* TweenAnchoredPosition::Begin(Engine::SceneObject* target, float duration,
                                                    Engine::Vec2 pos) {
    TweenAnchoredPosition* t = Tween::Begin<TweenAnchoredPosition>(target, duration);
    if (!t)
        return nullptr;
    // Tween::Begin has only reset the timing, so a reused tween still holds its old ends until
    // these two lines.
    t->from = t->value();
    t->to = pos;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
