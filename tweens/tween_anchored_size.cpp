/*
 * Resizes a UI rectangle along one chosen axis as Tween delivers the eased factor. The same axis
 * decides which side value reads and which side SetValue writes, so the two ends are meaningful
 * only for the axis they were measured on.
 */
#include "tweens/tween_anchored_size.h"

#include "engine/core/log.h"

namespace Tweens {

// Scene data writes the axis, which code reaches through Axis / SetAxis.
struct TweenAnchoredSizeFields {
    // The field is private; this struct is a friend of the class, so it can form the member
    // pointer that the registration needs.
    static constexpr auto axis = &TweenAnchoredSize::axis;
};

ORVALE_REGISTER_TYPE(TweenAnchoredSize, "Tweens.TweenAnchoredSize") {
    type.Base<Tween>()
        .Field("from", &TweenAnchoredSize::from)
        .Field("to", &TweenAnchoredSize::to)
        .Field("axis", TweenAnchoredSizeFields::axis)
        .Operation("SetCurrentValueToStart", &TweenAnchoredSize::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenAnchoredSize::SetCurrentValueToEnd);
}

Engine::UIRect* TweenAnchoredSize::cachedTransform() {
    if (Engine::UIRect* kept = mTrans.Get())
        return kept;
    Engine::UIRect* found = GetComponent<Engine::UIRect>();
    mTrans = found;
    if (!found)
        ReportMissingRectangleOnce(*this, "TweenAnchoredSize", mReportedMissing);
    return found;
}

float TweenAnchoredSize::value() {
    Engine::UIRect* rect = cachedTransform();
    if (!rect)
        return 0;
    Engine::Rect r = rect->rect();
    return axis == Engine::RectAxis::Horizontal ? r.width : r.height;
}

void TweenAnchoredSize::SetValue(float size) {
    if (Engine::UIRect* rect = cachedTransform())
        rect->SetSizeWithCurrentAnchors(axis, size);
}

void TweenAnchoredSize::OnUpdate(float factor, bool) {
    // From 100 to 200, a factor of 0.25 gives 125, and a curve that dips to -0.1 gives 90.
    SetValue(from * (1 - factor) + to * factor);
}

TweenAnchoredSize* TweenAnchoredSize::Begin(Engine::SceneObject* target, float duration, float size) {
    TweenAnchoredSize* t = Tween::Begin<TweenAnchoredSize>(target, duration);
    if (!t)
        return nullptr;
    // Measured along the tween's present axis; a caller that switches the axis after Begin must
    // set the start value again.
    t->from = t->value();
    t->to = size;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
