#pragma once
// Tween: the base of every tween kind. It owns the timing (delay, duration, real or game time),
// the play direction, the repeat style, the easing, the optional keyframe curve and the finish
// notification; a kind only maps the eased factor (0 = start value, 1 = end value) onto its
// target in OnUpdate.
//
// The tween's own steps sit on the component lifecycle like this:
//   BeforeFirstFrame  one update step (so a tween left enabled by scene data starts by itself)
//   EveryFrame        one update step
//   OnDisabled        forgets the start time, so re-enabling waits the delay again
// Play runs one more update step at once.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/math/keyframe_curve.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Tweens {

/// The object's name after the names of all its ancestors from the root down, joined by "\";
/// empty for a missing object.
std::string HierarchyPath(const Engine::SceneObject* object);

/// Logs, once per tween (`reported` remembers it), that `kind` finds no UI rectangle on its object.
void ReportMissingRectangleOnce(const Engine::Component& tween, const char* kind, bool& reported);

class Tween : public Engine::Component {
public:
    /// Easing of the factor; stored in scene data by value.
    enum class Method : int32_t {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5
    };
    /// Repeat behaviour; stored in scene data by value.
    enum class Style : int32_t { Once = 0, Loop = 1, PingPong = 2, PingPongOnce = 3 };
    /// Play direction; PlayingDirection never answers Toggle.
    enum class Direction : int32_t { Reverse = -1, Toggle = 0, Forward = 1 };

    /// The tween whose finish listeners are being called; absent otherwise.
    static Engine::Ref<Tween> current;

    Method method = Method::Linear;
    Style style = Style::Once;
    /// Applied after the easing; empty means no curve.
    std::optional<Engine::KeyframeCurve> animationCurve = DefaultCurve();
    /// True: real (unscaled) time; false: game time, which the time scale slows or speeds.
    bool ignoreTimeScale = true;
    /// Seconds to wait after a (re)start before the factor moves.
    float delay = 0;
    /// Seconds for the factor to cross 0..1 once.
    float duration = 1;
    /// Steeper variant of the sine easings.
    bool steeperCurves = false;
    /// Group number; Begin reuses only a tween of group 0.
    int32_t tweenGroup = 0;
    /// Called when a one-shot run ends; run-time listeners are removed after each call.
    Engine::WiredEvent<> onFinished;

    Tween() = default;
    /// A copy (cloning) keeps the settings and the wired finish listeners; its run starts afresh.
    Tween(const Tween& other);

    /// The two-key curve (0, 0, 0, 1), (1, 1, 1, 0) that maps every input in 0..1 to itself.
    static Engine::KeyframeCurve DefaultCurve();

    /// Factor change per second, re-derived whenever `duration` changed; its sign is the direction.
    float AmountPerDelta();
    /// The playback position: 0 = start value, 1 = end value.
    float TweenFactor() const { return factor; }
    /// Stores `value` clamped to 0..1; nothing is sampled.
    void SetTweenFactor(float value);
    /// Reverse while the factor falls, otherwise Forward.
    Direction PlayingDirection();

    /// Plays towards the end value (forward) or the start value, optionally resetting first;
    /// enables the tween and runs one update step at once.
    void Play(bool forward, bool resetBeforePlaying = false);
    /// Play(true, resetBeforePlaying).
    void PlayForward(bool resetBeforePlaying = false) { Play(true, resetBeforePlaying); }
    /// Play(false, resetBeforePlaying).
    void PlayReverse(bool resetBeforePlaying = false) { Play(false, resetBeforePlaying); }
    /// Reverses the direction (plays forward from the start) and enables the tween.
    void Toggle();
    /// Resets to the beginning and disables the tween.
    void Stop();
    /// Forgets the start time and samples the beginning of the current direction.
    virtual void ResetToBeginning();
    /// Evaluates the easing and the curve at `at` (clamped to 0..1) and applies it to the target.
    void Sample(float at, bool isFinished);

    /// Replaces every run-time finish listener by `listener`; returns its id for RemoveOnFinished.
    Engine::ListenerId SetOnFinished(std::function<void()> listener);
    /// Adds a run-time finish listener, called at the end of the next run only.
    Engine::ListenerId AddOnFinished(std::function<void()> listener);
    /// Removes the run-time finish listener with this id.
    void RemoveOnFinished(Engine::ListenerId listener);

    /// Before the first start only: copies the target's current value into both ends.
    void Reset();
    /// Copies the target's current value into the start value (kinds that have one).
    virtual void SetStartToCurrentValue() {}
    /// Copies the target's current value into the end value (kinds that have one).
    virtual void SetEndToCurrentValue() {}

    /// tweener.Play(forward, false) when tweener is present.
    static void Play(Tween* tweener, bool forward);
    /// Plays every element of a list of tweens or tween handles, in order; absent ones are skipped.
    template <class List>
    requires std::ranges::range<const List&>
    static void Play(const List& tweeners, bool forward) {
        for (const auto& t : tweeners)
            Play(AsTween(t), forward);
    }
    /// The same for a list that may be missing (null does nothing).
    template <class List>
    requires std::ranges::range<const List&>
    static void Play(const List* tweeners, bool forward) {
        if (tweeners)
            Play(*tweeners, forward);
    }
    /// Resets every present element of a list to the beginning, in order.
    template <class List>
    requires std::ranges::range<const List&>
    static void ResetToBeginning(const List& tweeners) {
        for (const auto& t : tweeners)
            if (Tween* tween = AsTween(t))
                tween->ResetToBeginning();
    }
    /// The same for a list that may be missing (null does nothing).
    template <class List>
    requires std::ranges::range<const List&>
    static void ResetToBeginning(const List* tweeners) {
        if (tweeners)
            ResetToBeginning(*tweeners);
    }

    /// Finds (group 0 only) or adds a T on `target` and prepares it to play forward from the start
    /// over `duration` seconds; null, with an error logged, when no T can be had there.
    template <class T>
    static T* Begin(Engine::SceneObject* target, float duration);

protected:
    void BeforeFirstFrame() override;
    void EveryFrame() override;
    void OnDisabled() override;
    /// Applies the eased factor to the target; isFinished marks the last sample of a run.
    virtual void OnUpdate(float factor, bool isFinished) = 0;
    /// The last step of a kind's Begin: with no time to run (duration 0 or less) the end value is
    /// applied at once and the tween is disabled, without calling its finish listeners.
    void EndAtOnceWithoutDuration(float beginDuration);

private:
    void UpdateStep();
    void FinishRun();
    void Prepare(float newDuration);
    static void LogUnableToAdd(const std::type_info& kind, const Engine::SceneObject* target);

    static Tween* AsTween(Tween* t) { return t; }
    template <class T>
    static Tween* AsTween(const Engine::Ref<T>& t) {
        return t.Get();
    }

    bool started = false;
    float startTime = 0;
    float mDuration = 0;
    float amountPerDelta = 1000;
    float factor = 0;
};

template <class T>
T* Tween::Begin(Engine::SceneObject* target, float duration) {
    static_assert(std::is_base_of_v<Tween, T>, "Begin needs a tween kind");
    // A missing object can hold no tween: report it the way a failed add is reported.
    if (!target || !target->IsAlive()) {
        LogUnableToAdd(typeid(T), nullptr);
        return nullptr;
    }
    T* tween = target->GetComponent<T>();
    if (tween && tween->tweenGroup != 0) {
        tween = nullptr;
        for (T* candidate : target->GetComponents<T>())
            if (candidate->tweenGroup == 0) {
                tween = candidate;
                break;
            }
    }
    if (!tween) {
        tween = target->AddComponent<T>();
        if (!tween) {
            LogUnableToAdd(typeid(T), target);
            return nullptr;
        }
    }
    static_cast<Tween*>(tween)->Prepare(duration);
    return tween;
}

} // namespace Tweens
