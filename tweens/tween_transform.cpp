/*
 * Each update places the object between a start and an end pose. The end, and the start when one
 * is given, are read live, so the run follows objects that move meanwhile; the object's own
 * captured pose stays fixed.
 */
#include "tweens/tween_transform.h"

#include "engine/core/scene_object.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenTransform, "Tweens.TweenTransform") {
    type.Base<Tween>()
        .Field("from", &TweenTransform::from)
        .Field("to", &TweenTransform::to)
        .Field("parentWhenFinished", &TweenTransform::parentWhenFinished);
}

// The cached transform and pose are left at their defaults; copying the pointer would make the
// clone move the original object.
TweenTransform::TweenTransform(const TweenTransform& other)
    : Tween(other), from(other.from), to(other.to), parentWhenFinished(other.parentWhenFinished) {}

void TweenTransform::OnUpdate(float factor, bool isFinished) {
    Engine::SceneObject* end = to.Get();
    if (!end)
        return;
    // The pointer doubles as the "pose captured" flag, and the capture has to come before the
    // first write below.
    if (!mTrans) {
        mTrans = &transform();
        mPos = mTrans->position();
        mRot = mTrans->rotation();
        mScale = mTrans->localScale;
    }
    const Engine::Transform& last = end->transform;
    if (Engine::SceneObject* start = from.Get()) {
        const Engine::Transform& first = start->transform;
        mTrans->SetPosition(first.position() * (1 - factor) + last.position() * factor);
        mTrans->localScale = first.localScale * (1 - factor) + last.localScale * factor;
        mTrans->SetRotation(Engine::Quaternion::Slerp(first.rotation(), last.rotation(), factor));
    } else {
        mTrans->SetPosition(mPos * (1 - factor) + last.position() * factor);
        mTrans->localScale = mScale * (1 - factor) + last.localScale * factor;
        mTrans->SetRotation(Engine::Quaternion::Slerp(mRot, last.rotation(), factor));
    }
    // Parenting comes after the final pose is written, so the placement kept is the one just
    // reached.
    if (parentWhenFinished && isFinished)
        mTrans->SetParent(&end->transform, true);
}

TweenTransform* TweenTransform::Begin(Engine::SceneObject* target, float duration,
                                      Engine::Transform* toTransform) {
    TweenTransform* t = Tween::Begin<TweenTransform>(target, duration);
    if (!t)
        return nullptr;
    // Clearing any start set earlier makes the update fall back to the captured pose.
    t->from = nullptr;
    t->to = toTransform ? &toTransform->sceneObject() : nullptr;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

TweenTransform* TweenTransform::Begin(Engine::SceneObject* target, float duration,
                                      Engine::Transform* fromTransform, Engine::Transform* toTransform) {
    TweenTransform* t = Tween::Begin<TweenTransform>(target, duration);
    if (!t)
        return nullptr;
    // A null start transform selects the object's own pose, as in the shorter overload; a null end
    // leaves updates without effect.
    t->from = fromTransform ? &fromTransform->sceneObject() : nullptr;
    t->to = toTransform ? &toTransform->sceneObject() : nullptr;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
