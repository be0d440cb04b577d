/*
 * Moves a factor between 0 and 1 by frame time, shapes it by the easing and the optional curve,
 * and hands the result to the kind's OnUpdate. The lifecycle hooks and Play all go through
 * UpdateStep, which either samples the new factor or passes the run to FinishRun. The sign of
 * amountPerDelta is the direction and its size follows from the duration, so it has to be
 * refreshed through AmountPerDelta before its size is relied on. A kind's Begin first gets a
 * prepared tween, then fills in its two ends, and calls EndAtOnceWithoutDuration last, because
 * that call samples those ends.
 */
#include "tweens/tween.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/mathf.h"

#include <cmath>
#include <typeindex>
#include <vector>

namespace Tweens {

// The cast on ResetToBeginning picks the member without parameters from the static list templates
// of the same name.
ORVALE_REGISTER_TYPE(Tween, "Tweens.Tween") {
    type.Field("method", &Tween::method)
        .Field("style", &Tween::style)
        .Field("animationCurve", &Tween::animationCurve)
        .Field("ignoreTimeScale", &Tween::ignoreTimeScale)
        .Field("delay", &Tween::delay)
        .Field("duration", &Tween::duration)
        .Field("steeperCurves", &Tween::steeperCurves)
        .Field("tweenGroup", &Tween::tweenGroup)
        .Field("onFinished", &Tween::onFinished)
        .Operation("PlayForward", &Tween::PlayForward)
        .Operation("PlayReverse", &Tween::PlayReverse)
        .Operation("Toggle", &Tween::Toggle)
        .Operation("Stop", &Tween::Stop)
        .Operation("ResetToBeginning", static_cast<void (Tween::*)()>(&Tween::ResetToBeginning))
        .Operation("SetStartToCurrentValue", &Tween::SetStartToCurrentValue)
        .Operation("SetEndToCurrentValue", &Tween::SetEndToCurrentValue);
}

Engine::Ref<Tween> Tween::current;

namespace {

// The easing constants are these 32-bit values, not the nearest doubles.
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Four parabolas; the breakpoints are these decimals, slightly off the multiples of 1/2.75.
float Bounce(float x) {
    if (x < 0.363636f)
        return 7.5625f * x * x;
    // Neighbouring pieces meet: at x = 0.363636 the first gives about 1, and this one gives 7.5625
    // × 0.181818² + 0.75, also about 1.
    if (x < 0.727272f) {
        float y = x - 0.545454f;
        return 7.5625f * y * y + 0.75f;
    }
    if (x < 0.90909f) {
        float y = x - 0.818181f;
        return 7.5625f * y * y + 0.9375f;
    }
    float y = x - 0.9545454f;
    return 7.5625f * y * y + 0.984375f;
}

} // namespace

void ReportMissingRectangleOnce(const Engine::Component& tween, const char* kind, bool& reported) {
    if (reported)
        return;
    reported = true;
    Engine::Log::Error(std::string(kind) + ": there is no UI rectangle on " +
                           HierarchyPath(&tween.sceneObject()),
                       &tween.sceneObject());
}

std::string HierarchyPath(const Engine::SceneObject* object) {
    if (!object)
        return {};
    std::vector<const Engine::SceneObject*> chain;
    // The walk collects the object first and the root last, so the path is built from the back:
    // Icon, Panel, Root becomes Root\Panel\Icon.
    for (const Engine::SceneObject* o = object; o; o = o->parent())
        chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '\\';
        path += (*it)->name;
    }
    return path;
}

// The run state is left out on purpose of the list and takes its defaults, so a copy of a reversed
// tween plays forward from 0. A new setting must be added here, or clones lose it.
Tween::Tween(const Tween& other)
    : Component(other), method(other.method), style(other.style), animationCurve(other.animationCurve),
      ignoreTimeScale(other.ignoreTimeScale), delay(other.delay), duration(other.duration),
      steeperCurves(other.steeperCurves), tweenGroup(other.tweenGroup), onFinished(other.onFinished) {}

Engine::KeyframeCurve Tween::DefaultCurve() {
    return Engine::KeyframeCurve{{0, 0, 0, 1}, {1, 1, 1, 0}};
}

float Tween::AmountPerDelta() {
    // mDuration remembers the duration the rate was derived from. A change replaces the size but
    // keeps the sign: -1000 with a new duration of 0.5 becomes -2. A duration of 0 or less gives
    // 1000 per second, which is also the initial value, so a fresh tween of duration 0 needs no
    // derivation.
    if (mDuration != duration) {
        mDuration = duration;
        float rate = duration > 0 ? 1.0f / duration : 1000.0f;
        amountPerDelta = std::fabs(rate) * (amountPerDelta < 0 ? -1.0f : 1.0f);
    }
    return amountPerDelta;
}

void Tween::SetTweenFactor(float value) {
    factor = Engine::Clamp01(value);
}

Tween::Direction Tween::PlayingDirection() {
    return AmountPerDelta() < 0 ? Direction::Reverse : Direction::Forward;
}

void Tween::BeforeFirstFrame() {
    UpdateStep();
}

void Tween::EveryFrame() {
    UpdateStep();
}

void Tween::OnDisabled() {
    started = false;
}

void Tween::UpdateStep() {
    const Engine::Runtime& rt = Engine::Runtime::Current();
    float dt, now;
    if (ignoreTimeScale) {
        dt = rt.realDelta();
        now = static_cast<float>(rt.realTime());
    } else {
        dt = rt.gameDelta();
        now = static_cast<float>(rt.gameTime());
    }
    // The wait is counted from the first step after a (re)start, on the clock chosen above: with
    // now = 10 and delay = 2, steps return early until the clock reaches 12. Without a delay the
    // factor already moves in this same step.
    if (!started) {
        started = true;
        startTime = now + delay;
    }
    if (now < startTime)
        return;

    factor += dt * AmountPerDelta();
    switch (style) {
    case Style::Loop:
        if (factor > 1)
            factor -= std::floor(factor);
        break;
    case Style::PingPong:
        if (factor > 1) {
            // The overshoot is reflected, so no time is lost at the turn: 1.2 becomes 0.8 and the
            // factor then falls. Flipping the field directly is enough, since AmountPerDelta has
            // just refreshed it.
            factor = 1 - (factor - std::floor(factor));
            amountPerDelta = -amountPerDelta;
        } else if (factor < 0) {
            factor = -factor;
            factor -= std::floor(factor);
            amountPerDelta = -amountPerDelta;
        }
        break;
    case Style::PingPongOnce:
        if (factor > 1) {
            factor = 1 - (factor - std::floor(factor));
            amountPerDelta = -amountPerDelta;
        }
        break;
    case Style::Once:
        break;
    }

    // The comparisons are strict, so a Once run that lands exactly on 1 is sampled normally and
    // ends on a later step that passes 1. PingPongOnce turns round above 1 and ends when it falls
    // below 0.
    bool ends = (style == Style::Once && (duration == 0 || factor > 1 || factor < 0)) ||
                (style == Style::PingPongOnce && factor < 0);
    if (ends)
        FinishRun();
    else
        Sample(factor, false);
}

void Tween::FinishRun() {
    // A zero-length run lands on its end value: one step of dt × 1000 falls short for frames under
    // a millisecond and does not move at all while game time is paused.
    if (style == Style::Once && duration == 0)
        factor = amountPerDelta < 0 ? 0.0f : 1.0f;
    // Removes the overshoot, for example 1.03 to 1, so the last sample is taken exactly at an end
    // and Toggle later finds the factor there.
    factor = Engine::Clamp01(factor);
    Sample(factor, true);
    // Disabling comes before the listeners so that one of them may play this tween again; the
    // other order would switch the new run off.
    SetEnabled(false);

    // NOTE: a tween that finishes while another one's listeners run keeps its own listeners,
    // uncalled and registered, so a chain of finishes never nests notifications.
    if (current)
        return;
    Engine::Ref<Tween> before = current;
    Engine::Ref<Tween> self(this);
    current = self;
    onFinished.Invoke();
    // A listener that closes the scene takes this tween with it.
    if (self)
        onFinished.RemoveAllListeners();
    current = before;
}

// The order is clamp, easing, curve. The curve's result is not clamped again, so OnUpdate can
// receive values outside 0..1.
void Tween::Sample(float at, bool isFinished) {
    float v = Engine::Clamp01(at);
    switch (method) {
    case Method::Linear:
        break;
    case Method::EaseIn:
        // At 0.5 this gives about 0.293, and the steeper variant squares it to about 0.086.
        // EaseOut is the mirror image, with about 0.707 and 0.914.
        v = 1 - std::sin((1 - v) * kHalfPi);
        if (steeperCurves)
            v = v * v;
        break;
    case Method::EaseOut:
        v = std::sin(v * kHalfPi);
        if (steeperCurves)
            v = 1 - (1 - v) * (1 - v);
        break;
    case Method::EaseInOut:
        v = v - std::sin(v * kTwoPi) / kTwoPi;
        // Works on the distance from the middle and restores the side through s. An input of 0.25
        // arrives here as about 0.091, so w is about -0.818, u about 0.182, and the result about
        // 0.017.
        if (steeperCurves) {
            float w = v * 2 - 1;
            float s = w < 0 ? -1.0f : 1.0f;
            float u = 1 - std::fabs(w);
            v = (1 - u * u) * s * 0.5f + 0.5f;
        }
        break;
    // The rebounds of this case lie near the end value; BounceOut mirrors the same parabolas,
    // which puts them near the start value.
    case Method::BounceIn:
        v = Bounce(v);
        break;
    case Method::BounceOut:
        v = 1 - Bounce(1 - v);
        break;
    }
    if (animationCurve)
        v = animationCurve->Evaluate(v);
    OnUpdate(v, isFinished);
}

void Tween::Play(bool forward, bool resetBeforePlaying) {
    amountPerDelta = std::fabs(AmountPerDelta());
    if (!forward) {
        amountPerDelta = -amountPerDelta;
        factor = 1;
    }
    // The direction must be set before this, because ResetToBeginning chooses factor 0 or 1 by its
    // sign.
    if (resetBeforePlaying)
        ResetToBeginning();
    SetEnabled(true);
    // With duration 0 and no delay to wait for, a Once run finishes inside this call, so its
    // listeners may run before Play returns.
    UpdateStep();
}

void Tween::ResetToBeginning() {
    started = false;
    factor = AmountPerDelta() < 0 ? 1.0f : 0.0f;
    Sample(factor, false);
}

// A factor above 0 flips the direction, even in mid-run, while at 0 the tween goes forward
// whatever the sign was. Unlike Play, this takes no step itself.
void Tween::Toggle() {
    if (factor > 0)
        amountPerDelta = -AmountPerDelta();
    else
        amountPerDelta = std::fabs(AmountPerDelta());
    SetEnabled(true);
}

void Tween::Stop() {
    ResetToBeginning();
    SetEnabled(false);
}

Engine::ListenerId Tween::SetOnFinished(std::function<void()> listener) {
    onFinished.RemoveAllListeners();
    return onFinished.AddListener(std::move(listener));
}

Engine::ListenerId Tween::AddOnFinished(std::function<void()> listener) {
    return onFinished.AddListener(std::move(listener));
}

void Tween::RemoveOnFinished(Engine::ListenerId listener) {
    onFinished.RemoveListener(listener);
}

void Tween::Reset() {
    if (!started) {
        SetStartToCurrentValue();
        SetEndToCurrentValue();
    }
}

void Tween::Play(Tween* tweener, bool forward) {
    if (tweener)
        tweener->Play(forward, false);
}

// The duration is stored before the rate is read, so 0.25 gives 4 per second, and the absolute
// value forces the forward direction. Style and curve are overwritten, while easing method, delay,
// clock choice and listeners stay as an earlier use left them. No step is taken here, which leaves
// Begin time to set the ends.
void Tween::Prepare(float newDuration) {
    started = false;
    duration = newDuration;
    factor = 0;
    amountPerDelta = std::fabs(AmountPerDelta());
    style = Style::Once;
    animationCurve = DefaultCurve();
    SetEnabled(true);
}

// Only the sample is taken at 1; the stored factor stays at the 0 set by Prepare, so a later
// Toggle plays forward.
void Tween::EndAtOnceWithoutDuration(float beginDuration) {
    if (beginDuration <= 0) {
        Sample(1, true);
        SetEnabled(false);
    }
}

// A type without a registry entry is logged under its type_info name, whose form depends on the
// compiler. Begin passes null for a missing object, which leaves the path empty.
void Tween::LogUnableToAdd(const std::type_info& kind, const Engine::SceneObject* target) {
    const Engine::TypeInfo* type = Engine::TypeRegistry::Get().Find(std::type_index(kind));
    std::string name = type ? type->fullName : kind.name();
    Engine::Log::Error("Unable to add " + name + " to " + HierarchyPath(target), target);
}

} // namespace Tweens
