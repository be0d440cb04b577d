/*
 * Moves an object towards a target position, covering a fraction of the remaining distance each
 * frame, then places it exactly there. Begin finds or adds the component and sets it going;
 * EveryFrame moves the object, runs onFinished and disables the component. They share mThreshold,
 * a squared distance where 0 means not yet measured.
 */
#include "tweens/spring_position.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "tweens/math_utils.h"
#include "tweens/tween.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(SpringPosition, "Tweens.SpringPosition") {
    type.Field("target", &SpringPosition::target)
        .Field("strength", &SpringPosition::strength)
        .Field("worldSpace", &SpringPosition::worldSpace)
        .Field("ignoreTimeScale", &SpringPosition::ignoreTimeScale)
        .Field("updateScrollView", &SpringPosition::updateScrollView);
}

Engine::Ref<SpringPosition> SpringPosition::current;

// The callback, threshold and cached transform are left out, so a copy does not inherit a pointer
// to the original's transform.
SpringPosition::SpringPosition(const SpringPosition& other)
    : Component(other), target(other.target), strength(other.strength), worldSpace(other.worldSpace),
      ignoreTimeScale(other.ignoreTimeScale), updateScrollView(other.updateScrollView) {}

void SpringPosition::BeforeFirstFrame() {
    mTrans = &transform();
}

void SpringPosition::EveryFrame() {
    const Engine::Runtime& rt = Engine::Runtime::Current();
    float dt = ignoreTimeScale ? rt.realDelta() : rt.gameDelta();
    Engine::Transform& t = mTrans ? *mTrans : transform();
    Engine::Vec3 p = worldSpace ? t.position() : t.localPosition;
    // World and local space use different factors: about 3.2 % and 0.32 % of the starting distance.
    if (mThreshold == 0)
        mThreshold = (target - p).SqrMagnitude() * (worldSpace ? 0.001f : 0.00001f);
    // With strength 10 and dt 0.016 this is 16 steps of 0.01, about 15 % of the way left.
    p = Engine::Vec3::Lerp(p, target, Orvale::Utilities::MathUtils::SpringLerp(strength, dt));
    if (worldSpace)
        t.SetPosition(p);
    else
        t.localPosition = p;
    // A spring that starts on its target has 0 on both sides, so >= ends it at once.
    if (mThreshold >= (target - p).SqrMagnitude()) {
        if (worldSpace)
            t.SetPosition(target);
        else
            t.localPosition = target;
        // NOTE: the component is disabled after the callback, so a callback that sends this same
        // spring on with Begin is stopped right away; send another object's spring instead.
        current = Engine::Ref<SpringPosition>(this);
        if (onFinished)
            onFinished();
        current = nullptr;
        SetEnabled(false);
    }
}

SpringPosition* SpringPosition::Begin(Engine::SceneObject* target, Engine::Vec3 pos, float strength) {
    if (!target || !target->IsAlive()) {
        Engine::Log::Error("SpringPosition.Begin: the target object is missing");
        return nullptr;
    }
    SpringPosition* sp = target->GetComponent<SpringPosition>();
    if (!sp)
        sp = target->AddComponent<SpringPosition>();
    sp->target = pos;
    sp->strength = strength;
    // Drops an earlier caller's callback; a new one has to be set after Begin returns.
    sp->onFinished = nullptr;
    // A spring still running keeps the threshold from its earlier start; a disabled one measures
    // it again.
    if (!sp->enabled()) {
        sp->mThreshold = 0;
        sp->SetEnabled(true);
    }
    return sp;
}

} // namespace Tweens
