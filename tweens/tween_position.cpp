/*
 * Each update blends the two ends and writes the result to the transform. One flag selects the
 * space for both reading and writing, so from and to have to be given in that same space.
 */
#include "tweens/tween_position.h"

#include "engine/core/transform.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenPosition, "Tweens.TweenPosition") {
    type.Base<Tween>()
        .Field("from", &TweenPosition::from)
        .Field("to", &TweenPosition::to)
        .Field("worldSpace", &TweenPosition::worldSpace)
        .Operation("SetCurrentValueToStart", &TweenPosition::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenPosition::SetCurrentValueToEnd);
}

Engine::Vec3 TweenPosition::value() const {
    return worldSpace ? transform().position() : transform().localPosition;
}

void TweenPosition::SetValue(Engine::Vec3 position) {
    if (worldSpace)
        transform().SetPosition(position);
    else
        transform().localPosition = position;
}

void TweenPosition::OnUpdate(float factor, bool) {
    // Written out so the factor is not clamped: from x = 0 to x = 10, factor 1.2 gives 12.
    SetValue(from * (1 - factor) + to * factor);
}

TweenPosition* TweenPosition::Begin(Engine::SceneObject* target, float duration, Engine::Vec3 pos) {
    TweenPosition* t = Tween::Begin<TweenPosition>(target, duration);
    if (!t)
        return nullptr;
    t->from = t->value();
    t->to = pos;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

TweenPosition* TweenPosition::Begin(Engine::SceneObject* target, float duration, Engine::Vec3 pos,
                                    bool worldSpace) {
    TweenPosition* t = Tween::Begin<TweenPosition>(target, duration);
    if (!t)
        return nullptr;
    // value() chooses its space by this flag, so it has to be set first. Under a parent moved to x
    // = 5, an object at local x = 1 would otherwise start a world-space run at 1 instead of 6.
    t->worldSpace = worldSpace;
    t->from = t->value();
    t->to = pos;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
