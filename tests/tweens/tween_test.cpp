// The tween core: the update step on the simulated clock, repeat styles, delay, clocks, easings,
// the curve, finish listeners, Begin and the class-level helpers, scene data.

#include "tests/tweens/tween_test_support.h"

#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <cmath>
#include <functional>

using namespace Engine;
using namespace Tweens;
using namespace Tweens::Testing;

namespace {

using Samples = std::vector<SampleRecord>;
using Style = Tween::Style;
using Method = Tween::Method;

// A record pairs the factor a sample delivered with its finished flag. The sequences below use
// steps such as 0.125 or 0.375, which binary floats hold exactly, so sums and reflections carry no
// rounding error and can be compared with ==. Choose steps of that sort when adding rows.
SampleRecord S(float factor) {
    return {factor, false};
}
SampleRecord Finished(float factor) {
    return {factor, true};
}

// Each row starts a recorder in one of several ways, steps a fixed number of frames and compares
// the whole list of samples, which also catches a sample too many or one in the wrong order. A run
// ends when the factor passes an end, not when it reaches it. That is why a plain sample at 1 or 0
// comes before the finished one at the same value.
TEST_F(TweenTest, PlaySequencesOnTheSimulatedClock) {
    enum class Start { Forward, ForwardReset, Reverse, ReverseReset, Toggle };
    struct Case {
        const char* behaviour;
        Style style;
        float duration;
        double dt;
        Start start;
        // Counts the frames stepped after the start call. A Play call adds one step of its own on
        // top, and a reset adds a sample before that. In the row for reverse without reset, Play
        // gives 0.75, four frames give 0.5, 0.25, 0 and the finish, and the fifth shows that
        // nothing follows.
        int frames;
        Samples expected;
        bool enabledAfter;
        int finishes;
    };
    // One PingPong row traced: with steps of 0.625 the factor goes 0, 0.625, then 1.25, which
    // reflects to 2 - 1.25 = 0.75 and reverses the direction. Next come 0.125 and -0.5, which
    // reflects to 0.5 and turns forward again. The overshoot is carried into the new direction, so
    // no time is lost at a turn.
    const Case cases[] = {
        {"a Once run with reset samples 0, then Play's own step, and ends on the first step above 1 with a "
         "finished sample at exactly 1",
         Style::Once,
         2,
         0.25,
         Start::ForwardReset,
         9,
         {S(0), S(0.125f), S(0.25f), S(0.375f), S(0.5f), S(0.625f), S(0.75f), S(0.875f), S(1), Finished(1)},
         false,
         1},
        {"reverse without reset on a tween at 0 jumps to 1, moves down and ends at 0",
         Style::Once,
         1,
         0.25,
         Start::Reverse,
         5,
         {S(0.75f), S(0.5f), S(0.25f), S(0), Finished(0)},
         false,
         1},
        {"reverse with reset samples the end value first",
         Style::Once,
         1,
         0.25,
         Start::ReverseReset,
         1,
         {S(1), S(0.75f), S(0.5f)},
         true,
         0},
        {"PingPong turns 1.25 into 0.75 going back and -0.5 into 0.5 going forward",
         Style::PingPong,
         1,
         0.625,
         Start::ForwardReset,
         6,
         {S(0), S(0.625f), S(0.75f), S(0.125f), S(0.5f), S(0.875f), S(0.25f), S(0.375f)},
         true,
         0},
        {"PingPong turns -0.25 into 0.25 and keeps exactly 1 without turning",
         Style::PingPong,
         1,
         0.75,
         Start::ForwardReset,
         4,
         {S(0), S(0.75f), S(0.5f), S(0.25f), S(1), S(0.25f)},
         true,
         0},
        {"PingPongOnce turns at the end and finishes below 0 with a last sample at 0",
         Style::PingPongOnce,
         1,
         0.375,
         Start::ForwardReset,
         6,
         {S(0), S(0.375f), S(0.75f), S(0.875f), S(0.5f), S(0.125f), Finished(0)},
         false,
         1},
        {"Loop wraps above 1 and never ends",
         Style::Loop,
         1,
         0.375,
         Start::ForwardReset,
         5,
         {S(0), S(0.375f), S(0.75f), S(0.125f), S(0.5f), S(0.875f), S(0.25f)},
         true,
         0},
        {"Loop in reverse has no wrap below 0: every sample is 0 and it never ends",
         Style::Loop,
         1,
         0.375,
         Start::Reverse,
         4,
         {S(0.625f), S(0.25f), S(0), S(0), S(0)},
         true,
         0},
        {"Toggle at the start plays forward from the next frame, without a step of its own",
         Style::Once,
         1,
         0.25,
         Start::Toggle,
         5,
         {S(0.25f), S(0.5f), S(0.75f), S(1), Finished(1)},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The helper receives the frame length because the step Play takes itself uses the delta
        // of the frame before it. With another length here the first sample would not match the
        // rest of the row.
        Recorder* r = AddIdleRecorder(c.dt);
        r->style = c.style;
        r->duration = c.duration;
        auto* counter = r->sceneObject().AddComponent<Counter>();
        // A wired listener is used because it survives each finish, so a run that finished twice
        // would count 2. A run-time listener is dropped after its first call and would hide that.
        Wire(r->onFinished, counter, "Ping");
        switch (c.start) {
        case Start::Forward:
            r->PlayForward(false);
            break;
        case Start::ForwardReset:
            r->PlayForward(true);
            break;
        case Start::Reverse:
            r->PlayReverse(false);
            break;
        case Start::ReverseReset:
            r->PlayReverse(true);
            break;
        case Start::Toggle:
            r->Toggle();
            break;
        }
        Step(c.frames, c.dt);
        EXPECT_EQ(r->samples, c.expected);
        EXPECT_EQ(r->enabled(), c.enabledAfter);
        EXPECT_EQ(counter->pings, c.finishes);
    }
}

TEST_F(TweenTest, LoopInReverseKeepsFalling) {
    Recorder* r = AddIdleRecorder(0.375);
    r->style = Style::Loop;
    r->PlayReverse(false);
    Step(4, 0.375);
    // Play jumps to 1 and takes one step, and the four frames take four more, giving 1 - 1.875 =
    // -0.875. The stored factor is not clamped, although the samples handed out for it stay at 0.
    EXPECT_FLOAT_EQ(r->TweenFactor(), 1 - 5 * 0.375f);
    EXPECT_EQ(r->PlayingDirection(), Tween::Direction::Reverse);
}

TEST_F(TweenTest, LoopWrapsOnePointOneToAboutPointOne) {
    Recorder* r = AddIdleRecorder(0.55);
    r->style = Style::Loop;
    r->PlayForward(true);
    Step(1, 0.55);
    // The steps go to 0.55 and then 1.1, and the wrap subtracts 1 and keeps the rest. The
    // tolerance is needed because 0.55 has no exact binary form.
    EXPECT_NEAR(r->TweenFactor(), 0.1f, 1e-6f);
}

TEST_F(TweenTest, ToggleReversesARunningTween) {
    Recorder* r = AddIdleRecorder(0.25);
    r->PlayForward(true); // 0, 0.25
    Step(1, 0.25);        // 0.5
    // Toggle turns the direction but takes no step and gives no sample, so the next entry, 0.25,
    // comes from the following frame. The run then ends below 0 like any other reverse run.
    r->Toggle();
    EXPECT_EQ(r->PlayingDirection(), Tween::Direction::Reverse);
    Step(3, 0.25); // 0.25, 0, below 0: finished at 0
    EXPECT_EQ(r->samples, (Samples{S(0), S(0.25f), S(0.5f), S(0.25f), S(0), Finished(0)}));
    EXPECT_FALSE(r->enabled());
}

TEST_F(TweenTest, StopResetsAndDisables) {
    Recorder* r = AddIdleRecorder(0.25);
    r->PlayForward(true);
    Step(1, 0.25);
    // The list is emptied so that the single S(0) can only come from Stop, whose reset samples the
    // start value. The two frames at the end confirm that a stopped tween takes no further steps.
    r->samples.clear();
    r->Stop();
    EXPECT_EQ(r->samples, (Samples{S(0)}));
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->TweenFactor(), 0);
    Step(2, 0.25);
    EXPECT_EQ(r->samples.size(), 1u);
}

TEST_F(TweenTest, ANewTweenLeftEnabledStartsByItselfWithTwoStepsInItsFirstFrame) {
    // The component is added directly, not through AddIdleRecorder, because it has to stay enabled
    // and untouched by any Play call. At a duration of 4 s a 0.25 s step moves the factor by
    // 0.0625, so the two steps of the first frame show up as two samples.
    auto* r = SceneObject::Create("fresh")->AddComponent<Recorder>();
    r->animationCurve.reset();
    r->duration = 4;
    Step(1, 0.25); // before-first-frame step, then the per-frame step
    EXPECT_EQ(r->samples, (Samples{S(0.0625f), S(0.125f)}));
    Step(1, 0.25);
    EXPECT_EQ(r->samples.back(), S(0.1875f));
}

TEST_F(TweenTest, DelayIsWaitedAfterEveryStartButNotOnReplay) {
    Recorder* r = AddIdleRecorder(0.125); // real time now 0.125
    r->delay = 0.5f;
    // Play's own step happens at 0.125 s and merely fixes the start at 0.125 + 0.5 = 0.625. Three
    // frames reach 0.5 and give nothing; the fourth reaches 0.625 exactly and samples, so the
    // start time itself already counts as passed.
    r->PlayForward(false); // starts at 0.625
    Step(3, 0.125);
    EXPECT_TRUE(r->samples.empty()) << "no sample before the delay has passed";
    Step(1, 0.125);
    EXPECT_EQ(r->samples, (Samples{S(0.125f)}));

    // Playing again while running keeps the start time: the step runs at once.
    r->PlayForward(false);
    EXPECT_EQ(r->samples.back(), S(0.25f));

    // Disabling forgets the start; re-enabling waits the whole delay again from the next step.
    r->SetEnabled(false);
    r->SetEnabled(true);
    r->samples.clear();
    // Time stands at 0.625 when the tween is enabled again. The first frame, at 0.75, sets the
    // start to 1.25, four frames reach 1.125, and the fifth moves the kept factor from 0.25 to
    // 0.375. Switching a tween off and on therefore repeats the delay but does not rewind it.
    Step(4, 0.125); // the first step fixes the start 0.5 s ahead
    EXPECT_TRUE(r->samples.empty());
    Step(1, 0.125);
    EXPECT_EQ(r->samples, (Samples{S(0.375f)}));
}

TEST_F(TweenTest, RealAndGameClocks) {
    struct Case {
        const char* behaviour;
        bool ignoreTimeScale;
        float timeScale;
        float delay;
        float expectedFactor;
    };
    // Four frames of 0.125 s real time after Play, whose own step uses the previous frame.
    const Case cases[] = {
        {"real time ignores the time scale", true, 0.5f, 0, 0.625f},
        {"game time runs at half speed under scale 0.5", false, 0.5f, 0, 0.3125f},
        {"game time stands still under scale 0", false, 0, 0, 0},
        {"a delay in game time does not pass while paused", false, 0, 0.25f, 0},
        {"a delay in game time passes at the scaled rate", false, 0.5f, 0.125f, 0.1875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The scale is set before the recorder is made, because the helper's frame supplies the
        // delta for Play's own step. Set afterwards, that first step would still be unscaled and
        // the expected sums would be off.
        runtime->SetTimeScale(c.timeScale);
        Recorder* r = AddIdleRecorder(0.125);
        r->ignoreTimeScale = c.ignoreTimeScale;
        r->delay = c.delay;
        r->PlayForward(true);
        Step(4, 0.125);
        EXPECT_FLOAT_EQ(r->TweenFactor(), c.expectedFactor);
        Destroy(&r->sceneObject());
        // The object is cleared away in a frame of zero length, so the clocks do not advance
        // between rows.
        Step(1, 0);
    }
}

TEST_F(TweenTest, ZeroDurationOnceRunsEndOnTheirEndValueWhateverTheFrame) {
    struct Case {
        const char* behaviour;
        bool ignoreTimeScale;
        float timeScale;
        double dt;
        bool forward;
        SampleRecord last;
    };
    // The short and paused rows are the telling ones. A zero duration moves 1000 per second, so
    // half a millisecond would shift the factor by just 0.5 and a paused clock by nothing. The run
    // still has to end on the first step, so the rate alone does not decide the finish.
    const Case cases[] = {
        {"a normal frame forward", true, 1, 1.0 / 60, true, Finished(1)},
        {"a normal frame in reverse", true, 1, 1.0 / 60, false, Finished(0)},
        {"a frame under a millisecond forward", true, 1, 0.0005, true, Finished(1)},
        {"a frame under a millisecond in reverse", true, 1, 0.0005, false, Finished(0)},
        {"paused game time forward", false, 0, 1.0 / 60, true, Finished(1)},
        {"paused game time in reverse", false, 0, 1.0 / 60, false, Finished(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        runtime->SetTimeScale(c.timeScale);
        Recorder* r = AddIdleRecorder(c.dt);
        r->ignoreTimeScale = c.ignoreTimeScale;
        r->duration = 0;
        int finishes = 0;
        r->AddOnFinished([&] { ++finishes; });
        // No frame is stepped between this call and the checks: the whole run, finish listener
        // included, happens inside Play. Code that plays a zero-length tween must expect its
        // listeners to be called before Play returns.
        r->Play(c.forward, false);
        ASSERT_EQ(r->samples.size(), 1u) << "the first moving step ends the run";
        EXPECT_EQ(r->samples.back(), c.last);
        EXPECT_FALSE(r->enabled());
        EXPECT_EQ(finishes, 1);
        Destroy(&r->sceneObject());
        Step(1, 0);
    }
}

// The rate is 1 / duration with the sign of the playing direction, and 1000 when the duration is
// zero or negative. The tests write `duration` as a plain field and then ask for the rate, so the
// rate has to be brought up to date when it is read.
TEST_F(TweenTest, AmountPerDeltaFollowsTheDurationAndKeepsItsSign) {
    struct Case {
        const char* behaviour;
        float duration;
        bool reversed;
        float expected;
    };
    const Case cases[] = {
        {"the default duration turns the initial 1000 into 1", 1, false, 1},
        {"half a second", 0.5f, false, 2},
        {"four seconds", 4, false, 0.25f},
        {"zero duration moves 1000 per second", 0, false, 1000},
        {"a negative duration moves 1000 per second", -2, false, 1000},
        {"a reversed tween keeps its sign when the duration changes", 2, true, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* r = SceneObject::Create("t")->AddComponent<Recorder>();
        r->SetEnabled(false);
        if (c.reversed) {
            // Playing in reverse at the default duration makes the rate -1, and the later change
            // to 2 s must turn it into -0.5 and not 0.5. Play also enables the tween, hence the
            // second SetEnabled(false).
            r->PlayReverse(false);
            r->SetEnabled(false);
        }
        r->duration = c.duration;
        EXPECT_FLOAT_EQ(r->AmountPerDelta(), c.expected);
        EXPECT_EQ(r->PlayingDirection(), c.reversed ? Tween::Direction::Reverse : Tween::Direction::Forward);
    }
}

// Setting the factor moves the stored position without telling the kind, so the object does not
// change until the next step or Sample. Values outside 0..1 are cut off here, unlike the factor a
// reverse Loop reaches by stepping.
TEST_F(TweenTest, TweenFactorIsClampedAndSamplesNothing) {
    Recorder* r = AddIdleRecorder(0.25);
    r->SetTweenFactor(1.7f);
    EXPECT_EQ(r->TweenFactor(), 1);
    r->SetTweenFactor(-3);
    EXPECT_EQ(r->TweenFactor(), 0);
    EXPECT_TRUE(r->samples.empty());
}

TEST_F(TweenTest, EasingsAtGivenPoints) {
    struct Case {
        const char* behaviour;
        Method method;
        bool steeper;
        float at;
        float expected;
        // Zero is used where the result must be exact, such as a clamped linear factor. The other
        // rows allow for float rounding in the sine or in the parabola constants.
        float tolerance;
    };
    const float easeIn50 = 1 - std::sin(0.5f * 1.5707964f); // 1 - sin(pi/4)
    // The steeper EaseInOut at 0.25 starts from the plain result 0.0908: doubled and shifted it is
    // -0.818, its distance from 1 in size is 0.182, the square of that is 0.033, and the outcome
    // is (1 - 0.033) * -0.5 + 0.5, about 0.0165. The bounce rows square the distance to a
    // parabola's centre, for instance 0.545454 - 0.5 = 0.045454. BounceOut at x is 1 minus
    // BounceIn at 1 - x.
    const Case cases[] = {
        {"Linear leaves the factor", Method::Linear, false, 0.3f, 0.3f, 0},
        {"Linear clamps above 1", Method::Linear, false, 1.5f, 1, 0},
        {"Linear clamps below 0", Method::Linear, false, -0.5f, 0, 0},
        {"EaseIn at 0.5 is 1 - sin(pi/4)", Method::EaseIn, false, 0.5f, 0.29289322f, 1e-6f},
        {"steeper EaseIn squares it", Method::EaseIn, true, 0.5f, easeIn50 * easeIn50, 1e-7f},
        {"EaseOut at 0.5 is sin(pi/4)", Method::EaseOut, false, 0.5f, 0.70710677f, 1e-6f},
        {"steeper EaseOut", Method::EaseOut, true, 0.5f, 1 - easeIn50 * easeIn50, 1e-6f},
        {"EaseInOut at 0.25 is 0.25 - sin(pi/2)/2pi", Method::EaseInOut, false, 0.25f, 0.09084506f, 1e-6f},
        {"EaseInOut at 0.5 is 0.5", Method::EaseInOut, false, 0.5f, 0.5f, 1e-6f},
        {"steeper EaseInOut at 0.25", Method::EaseInOut, true, 0.25f,
         (1 - (1 - std::fabs(0.09084506f * 2 - 1)) * (1 - std::fabs(0.09084506f * 2 - 1))) * -0.5f + 0.5f,
         1e-6f},
        {"steeper EaseInOut at 0.75 mirrors it", Method::EaseInOut, true, 0.75f,
         1 - ((1 - (1 - std::fabs(0.09084506f * 2 - 1)) * (1 - std::fabs(0.09084506f * 2 - 1))) * -0.5f +
              0.5f),
         1e-6f},
        {"BounceIn at 0 is 0", Method::BounceIn, false, 0, 0, 0},
        {"BounceIn first parabola", Method::BounceIn, false, 0.2f, 7.5625f * 0.2f * 0.2f, 1e-7f},
        {"BounceIn second parabola", Method::BounceIn, false, 0.5f, 7.5625f * 0.045454f * 0.045454f + 0.75f,
         1e-7f},
        {"BounceIn third parabola", Method::BounceIn, false, 0.8f, 7.5625f * 0.018181f * 0.018181f + 0.9375f,
         1e-7f},
        {"BounceIn fourth parabola", Method::BounceIn, false, 0.95f,
         7.5625f * 0.0045454f * 0.0045454f + 0.984375f, 1e-7f},
        // 0.3636361 lies between the written breakpoint 0.363636 and 1/2.75: the second parabola.
        {"BounceIn breaks at the decimal 0.363636", Method::BounceIn, false, 0.363636f,
         7.5625f * (0.363636f - 0.545454f) * (0.363636f - 0.545454f) + 0.75f, 2e-7f},
        {"BounceIn at 1 is 7.5625 x 0.0454546^2 + 0.984375", Method::BounceIn, false, 1,
         7.5625f * 0.0454546f * 0.0454546f + 0.984375f, 1e-7f},
        {"BounceOut at 1 is 1 - bounce(0) = 1", Method::BounceOut, false, 1, 1, 0},
        {"BounceOut at 0 is 1 - bounce(1), about 0", Method::BounceOut, false, 0, 0, 1e-6f},
        {"BounceOut at 0.5 mirrors BounceIn", Method::BounceOut, false, 0.5f,
         1 - (7.5625f * 0.045454f * 0.045454f + 0.75f), 1e-6f},
    };
    Recorder* r = AddIdleRecorder(0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        r->method = c.method;
        r->steeperCurves = c.steeper;
        // One recorder serves all rows, so its list is cleared before each sample. It has no curve
        // here, so the recorded factor is the bare result of the easing.
        r->samples.clear();
        r->Sample(c.at, false);
        ASSERT_EQ(r->samples.size(), 1u);
        EXPECT_NEAR(r->samples[0].factor, c.expected, c.tolerance);
    }
    // The breakpoint row tells the pieces apart only because they differ there by more than its tolerance.
    const float x = 0.363636f, first = 7.5625f * x * x,
                second = 7.5625f * (x - 0.545454f) * (x - 0.545454f) + 0.75f;
    // The two parabolas give about 0.999998 and 0.9999995 at this point, a gap of about 1.5e-6.
    // The row's tolerance of 2e-7 is below that, so taking the wrong piece fails there. Loosening
    // that tolerance would make the row useless.
    EXPECT_GT(std::fabs(first - second), 1e-6f);
}

TEST_F(TweenTest, TheCurveIsAppliedAfterTheEasing) {
    Recorder* r = AddIdleRecorder(0.25);
    r->method = Method::EaseOut;
    // The order shows in the number: easing first gives 0.7071, doubled to 1.414. With the curve
    // first, 0.5 would become 1 and the easing would return 1. The result also shows that nothing
    // clamps the factor after the curve.
    r->animationCurve = KeyframeCurve::Linear(0, 0, 1, 2); // doubles its input, leaving 0..1
    r->Sample(0.5f, true);
    ASSERT_EQ(r->samples.size(), 1u);
    EXPECT_NEAR(r->samples[0].factor, 2 * 0.70710677f, 1e-6f);
    EXPECT_TRUE(r->samples[0].finished);

    // The default two-key curve maps 0..1 onto itself.
    r->method = Method::Linear;
    r->animationCurve = Tween::DefaultCurve();
    for (float at : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        r->samples.clear();
        r->Sample(at, false);
        EXPECT_NEAR(r->samples[0].factor, at, 1e-6f) << at;
    }
}

TEST_F(TweenTest, RunTimeListenersFireOnceAndWiredOnesAtEveryFinish) {
    Recorder* r = AddIdleRecorder(0.5);
    auto* counter = r->sceneObject().AddComponent<Counter>();
    Wire(r->onFinished, counter, "Ping");
    int runtimeCalls = 0;
    r->AddOnFinished([&] { ++runtimeCalls; });
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        r->PlayForward(true);
        // Play with reset samples 0 and steps to 0.5; the frames bring 1 and then the finish, and
        // the third finds the tween disabled. On the second run the wired count rises to 2 while
        // the run-time count stays at 1, because run-time listeners are removed after a
        // notification.
        Step(3, 0.5);
        EXPECT_FALSE(r->enabled());
        EXPECT_EQ(counter->pings, run);
        EXPECT_EQ(runtimeCalls, 1);
        EXPECT_EQ(r->onFinished.GetRuntimeListenerCount(), 0);
        EXPECT_EQ(r->onFinished.GetPersistentEventCount(), 1);
    }
}

TEST_F(TweenTest, SetAddAndRemoveOnFinished) {
    Recorder* r = AddIdleRecorder(0.5);
    std::vector<std::string> calls;
    r->AddOnFinished([&] { calls.push_back("a"); });
    r->AddOnFinished([&] { calls.push_back("b"); });
    // SetOnFinished replaces the run-time listeners present so far, which drops `a` and `b`.
    // Listeners added afterwards join `c`, and the returned id removes exactly one of them. The
    // final list also fixes the calling order as the order of adding.
    r->SetOnFinished([&] { calls.push_back("c"); });
    ListenerId d = r->AddOnFinished([&] { calls.push_back("d"); });
    r->AddOnFinished([&] { calls.push_back("e"); });
    r->RemoveOnFinished(d);
    r->PlayForward(true);
    Step(3, 0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "e"}));
}

TEST_F(TweenTest, ListenersSeeTheFinishedTweenAsCurrentAndDisabled) {
    Recorder* r = AddIdleRecorder(0.5);
    bool wasCurrent = false, wasEnabled = true;
    // The tween is disabled before its listeners are called. This order is what lets a listener
    // start it again: if disabling came afterwards, it would cancel the replay.
    r->AddOnFinished([&] {
        wasCurrent = Tween::current.Get() == r;
        wasEnabled = r->enabled();
    });
    EXPECT_FALSE(Tween::current);
    r->PlayForward(true);
    Step(3, 0.5);
    EXPECT_TRUE(wasCurrent);
    EXPECT_FALSE(wasEnabled);
    EXPECT_FALSE(Tween::current) << "restored after the notification";
}

TEST_F(TweenTest, ATweenFinishingInsideAnotherOnesListenersKeepsItsListenersUncalled) {
    Recorder* a = AddIdleRecorder(0.5);
    Recorder* b = AddIdleRecorder(0.5);
    // A zero duration makes B finish during the PlayForward call itself, so its finish falls
    // inside the notification of A. With a longer run B would finish in a later frame and notify
    // as usual.
    b->duration = 0;
    auto* counter = b->sceneObject().AddComponent<Counter>();
    Wire(b->onFinished, counter, "Ping");
    int bRuntime = 0;
    b->AddOnFinished([&] { ++bRuntime; });
    // A's wired listener replays B, which finishes at once while A's notification runs.
    Wire(a->onFinished, b, "PlayForward");
    a->PlayForward(true);
    Step(3, 0.5);
    ASSERT_FALSE(b->samples.empty());
    EXPECT_EQ(b->samples.back(), Finished(1)) << "B did run and finish";
    EXPECT_EQ(counter->pings, 0);
    // Notifications do not nest: while one tween's listeners run, another that finishes is sampled
    // to its end but calls nobody, and the call is not made up for later. A chain of tweens linked
    // by zero-length runs therefore stops passing the finish on after the first link.
    EXPECT_EQ(bRuntime, 0);
    EXPECT_EQ(b->onFinished.GetRuntimeListenerCount(), 1) << "B's run-time listener stays registered";

    // Outside any notification B's listeners are called as usual.
    b->PlayForward(true);
    EXPECT_EQ(counter->pings, 1);
    EXPECT_EQ(bRuntime, 1);
}

TEST_F(TweenTest, AListenerMayReplayTheTweenThatFinished) {
    Recorder* r = AddIdleRecorder(0.5);
    int runs = 0;
    // The function captures itself by reference, which needs the named std::function to outlive
    // every copy held by the tween. The limit of 3 keeps the test finite should the listener ever
    // survive its notification.
    std::function<void()> again = [&] {
        if (++runs < 3) {
            r->AddOnFinished(again);
            r->PlayForward(true);
        }
    };
    r->AddOnFinished(again);
    r->PlayForward(true);
    // The finish comes in the second frame; the listener resets the tween and steps it to 0.5, and
    // the third frame takes it to 1, still enabled. The next frame ends that second run with no
    // listener left, so `runs` stays at 1.
    Step(3, 0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(r->enabled()) << "replayed from its own listener";
    // Every run-time listener goes after the notification, including one added by the listener itself.
    EXPECT_EQ(r->onFinished.GetRuntimeListenerCount(), 0);
    Step(3, 0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(r->enabled());
}

TEST_F(TweenTest, BeginFindsOrAddsAGroupZeroTweenAndPreparesIt) {
    struct Case {
        const char* behaviour;
        std::vector<int> groups; // of the recorders already on the object, in component order
        int expectedIndex;       // index of the prepared recorder after Begin
        size_t expectedCount;
    };
    const Case cases[] = {
        {"a single group-0 tween is reused", {0}, 0, 1},
        {"the first tween in group 1, the second in group 0: the second is prepared", {1, 0}, 1, 2},
        {"only a group-1 tween: a new one is added", {1}, 1, 2},
        {"no tween yet: one is added", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("target");
        for (int g : c.groups) {
            // Each recorder is deliberately left in a used state: another style, no curve, a
            // negative rate, a factor of 0.75 and disabled. The checks after Begin then prove that
            // every one of these is put back, and not that they happened to hold their defaults.
            Recorder* r = AddIdleRecorder(0.25, o);
            r->tweenGroup = g;
            r->style = Style::PingPong;
            r->animationCurve.reset();
            r->PlayReverse(false);
            r->SetEnabled(false);
        }
        Recorder* t = Tween::Begin<Recorder>(o, 2);
        auto all = o->GetComponents<Recorder>();
        ASSERT_EQ(all.size(), c.expectedCount);
        EXPECT_EQ(t, all[static_cast<size_t>(c.expectedIndex)]);
        EXPECT_TRUE(t->enabled());
        EXPECT_EQ(t->duration, 2);
        EXPECT_EQ(t->style, Style::Once);
        EXPECT_EQ(t->TweenFactor(), 0);
        EXPECT_EQ(t->PlayingDirection(), Tween::Direction::Forward);
        // The rate is 1 / 2 and positive, although the reused tween was last played in reverse.
        // The two tangents of 1 checked next make the restored curve a straight line from 0 to 1.
        EXPECT_FLOAT_EQ(t->AmountPerDelta(), 0.5f);
        ASSERT_TRUE(t->animationCurve.has_value());
        ASSERT_EQ(t->animationCurve->keys.size(), 2u);
        EXPECT_EQ(t->animationCurve->keys[0].outTangent, 1);
        EXPECT_EQ(t->animationCurve->keys[1].inTangent, 1);
        Destroy(o);
        Step(1, 0.25);
    }
}

TEST_F(TweenTest, BeginPlaysForwardFromTheStartAtTheNextStep) {
    auto* o = SceneObject::Create("target");
    Recorder* r = AddIdleRecorder(0.25, o);
    // A leftover factor separates the outcomes: started from 0 the first sample is 0.25, while
    // going on from 0.5 would give 0.75. The single sample also shows that Begin takes no step
    // itself, unlike Play. The curve is cleared after Begin because Begin restores it.
    r->SetTweenFactor(0.5f);
    Tween::Begin<Recorder>(o, 1);
    r->animationCurve.reset();
    Step(1, 0.25);
    EXPECT_EQ(r->samples, (Samples{S(0.25f)}));
}

TEST_F(TweenTest, BeginOnAMissingObjectLogsAndReturnsNone) {
    EXPECT_EQ(Tween::Begin<Recorder>(nullptr, 1), nullptr);
    // The message names the type as it is registered. The object's path would follow after "to ",
    // and for a null object that path is empty.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Unable to add TweensTest.Recorder to "), 1);
}

TEST_F(TweenTest, HierarchyPathJoinsNamesFromTheRoot) {
    auto* canvas = SceneObject::Create("Canvas");
    auto* panel = SceneObject::Create("Panel");
    auto* button = SceneObject::Create("Button");
    // The path is built from parent links, so the parents have to be set before it is asked for.
    // The doubled backslashes below stand for one separator character each.
    panel->transform.SetParent(&canvas->transform);
    button->transform.SetParent(&panel->transform);
    EXPECT_EQ(HierarchyPath(button), "Canvas\\Panel\\Button");
    EXPECT_EQ(HierarchyPath(canvas), "Canvas");
    EXPECT_EQ(HierarchyPath(nullptr), "");
}

TEST_F(TweenTest, ClassLevelPlayAndResetSkipMissingTweens) {
    Recorder* a = AddIdleRecorder(0.25);
    Recorder* b = AddIdleRecorder(0.25);
    Recorder* gone = AddIdleRecorder(0.25);
    // The handle is made while the object is alive and is kept past its destruction. It then
    // counts as missing, which is something the raw pointer `gone` could not tell, so that pointer
    // must not be used after the Destroy.
    Ref<Recorder> goneRef(gone);
    Destroy(&gone->sceneObject());
    Step(1, 0.25);

    // The cast is there to choose the overload for a single tween, since a bare nullptr would fit
    // the pointer-to-list overload too.
    Tween::Play(static_cast<Tween*>(nullptr), true);
    Tween::Play(a, true); // a kind's pointer picks the single-tween overload
    EXPECT_EQ(a->samples, (Samples{S(0.25f)}));
    a->samples.clear();
    // Stop puts the factor of `a` back to 0, so both tweens enter the list call from the same
    // state. Played in reverse from 0 they jump to 1 and step to 0.75, and the null between them
    // is skipped without ending the loop.
    a->Stop();
    a->samples.clear();
    std::vector<Recorder*> pointers{a, nullptr, b};
    Tween::Play(pointers, false);
    EXPECT_EQ(a->samples, (Samples{S(0.75f)}));
    EXPECT_EQ(b->samples, (Samples{S(0.75f)}));
    EXPECT_TRUE(a->enabled());

    std::vector<Ref<Recorder>> handles{Ref<Recorder>(b), goneRef, Ref<Recorder>(a)};
    Tween::ResetToBeginning(handles);
    EXPECT_EQ(b->samples.back(), S(1)) << "reset in reverse samples the end value";
    EXPECT_EQ(a->samples.back(), S(1));
    Tween::Play(handles, true);
    EXPECT_EQ(a->PlayingDirection(), Tween::Direction::Forward);
    Tween::Play(std::vector<Recorder*>{}, true);

    // A missing list does nothing; a present one through a pointer works as the list itself.
    const std::vector<Recorder*>* missing = nullptr;
    Tween::Play(missing, false);
    Tween::ResetToBeginning(missing);
    a->samples.clear();
    Tween::ResetToBeginning(&pointers);
    EXPECT_EQ(a->samples, (Samples{S(0)}));
}

TEST_F(TweenTest, ResetCopiesTheCurrentValueOnlyBeforeTheStart) {
    // Recorder keeps the base's empty copies; what matters is that Reset reaches them only while
    // the tween has not started. A kind that records the calls shows it.
    struct Copying : Recorder {
        int starts = 0, ends = 0;
        void SetStartToCurrentValue() override { ++starts; }
        void SetEndToCurrentValue() override { ++ends; }
    };
    // The first Reset finds a tween that has not started and calls both copies once. PlayForward
    // marks it as started, after which Reset must leave the ends alone; otherwise it would
    // overwrite the range of a run in progress with whatever value the object has at that moment.
    auto* t = SceneObject::Create("t")->AddComponent<Copying>();
    t->SetEnabled(false);
    t->Reset();
    EXPECT_EQ(t->starts, 1);
    EXPECT_EQ(t->ends, 1);
    t->PlayForward(false);
    t->Reset();
    EXPECT_EQ(t->starts, 1) << "a started tween keeps its ends";
}

TEST_F(TweenTest, SceneDataSetsEveryFieldAndWiresListeners) {
    // Enumerations are stored as numbers, so 3 and 2 stand for the positions of EaseInOut and
    // PingPong, and reordering those enumerators would change existing scenes. Curve keys may be a
    // pair, a list of four with tangents, or an object; null means no curve. A listener's target
    // is written as object name, #, component type.
    Scene* scene = OpenSceneText(R"({
      "name": "TweenFields",
      "objects": [
        {"name": "Fader", "components": [
          {"type": "TweensTest.Recorder", "enabled": false, "fields": {
            "method": 3, "style": 2, "animationCurve": [[0, 0], [0.5, 2, 1, 1], {"time": 1, "value": 1}],
            "ignoreTimeScale": false, "delay": 0.5, "duration": 2.5, "steeperCurves": true, "tweenGroup": 3,
            "onFinished": [{"target": "Fader#TweensTest.Counter", "operation": "Ping"}]}},
          {"type": "TweensTest.Recorder", "enabled": false, "fields": {"animationCurve": null}},
          {"type": "TweensTest.Counter"}
        ]}
      ]})");
    ASSERT_NE(scene, nullptr);
    auto* fader = runtime->FindObject("Fader");
    ASSERT_NE(fader, nullptr);
    auto recorders = fader->GetComponents<Recorder>();
    ASSERT_EQ(recorders.size(), 2u);
    Recorder* r = recorders[0];
    EXPECT_EQ(r->method, Method::EaseInOut);
    EXPECT_EQ(r->style, Style::PingPong);
    ASSERT_TRUE(r->animationCurve.has_value());
    ASSERT_EQ(r->animationCurve->keys.size(), 3u);
    EXPECT_EQ(r->animationCurve->keys[1].value, 2);
    EXPECT_EQ(r->animationCurve->keys[1].outTangent, 1);
    EXPECT_EQ(r->animationCurve->keys[2].time, 1);
    EXPECT_FALSE(r->ignoreTimeScale);
    EXPECT_EQ(r->delay, 0.5f);
    EXPECT_EQ(r->duration, 2.5f);
    EXPECT_TRUE(r->steeperCurves);
    EXPECT_EQ(r->tweenGroup, 3);
    EXPECT_EQ(r->onFinished.GetPersistentEventCount(), 1);
    EXPECT_FALSE(recorders[1]->animationCurve.has_value());

    // The defaults of a new component.
    Recorder* d = SceneObject::Create("d")->AddComponent<Recorder>();
    EXPECT_EQ(d->method, Method::Linear);
    EXPECT_EQ(d->style, Style::Once);
    EXPECT_TRUE(d->ignoreTimeScale);
    EXPECT_EQ(d->delay, 0);
    EXPECT_EQ(d->duration, 1);
    EXPECT_FALSE(d->steeperCurves);
    EXPECT_EQ(d->tweenGroup, 0);
    ASSERT_TRUE(d->animationCurve.has_value());
    EXPECT_EQ(d->animationCurve->keys.size(), 2u);

    // The wired listener runs at the end of a run started from code.
    r->style = Style::Once;
    r->duration = 0;
    r->delay = 0;
    r->PlayForward(true);
    EXPECT_EQ(fader->GetComponent<Counter>()->pings, 1);
}

TEST_F(TweenTest, PlayOperationsAreCallableFromSceneData) {
    const TypeInfo* type = TypeRegistry::Get().Find("TweensTest.Recorder");
    ASSERT_NE(type, nullptr);
    const TypeInfo* base = TypeRegistry::Get().Find("Tweens.Tween");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(type->IsA(base));
    EXPECT_FALSE(base->create) << "the base is abstract";
    // Wired listeners name these operations by string, as an earlier test does with "PlayForward",
    // so a renamed registration breaks scenes without a compile error.
    for (const char* op : {"PlayForward", "PlayReverse", "Toggle", "Stop", "ResetToBeginning",
                           "SetStartToCurrentValue", "SetEndToCurrentValue"})
        EXPECT_NE(type->FindOperation(op), nullptr) << op;

    Recorder* r = AddIdleRecorder(0.25);
    // The value passed is the reset flag of PlayReverse. True yields the extra sample at 1 before
    // the step to 0.75; without it the list would hold the 0.75 alone, so the result proves that
    // the argument arrives.
    type->FindOperation("PlayReverse")->invoke(r, Value{true});
    EXPECT_EQ(r->samples, (Samples{S(1), S(0.75f)}));
}

TEST_F(TweenTest, AClonedTweenKeepsItsSettingsAndStartsAFreshRun) {
    Recorder* r = AddIdleRecorder(0.25);
    r->duration = 2;
    r->style = Style::PingPong;
    auto* counter = r->sceneObject().AddComponent<Counter>();
    Wire(r->onFinished, counter, "Ping");
    r->AddOnFinished([] {});
    r->PlayReverse(false);
    // At a duration of 2 s each step is 0.125, so the original now stands at 0.75 and is moving
    // backwards. The clone's factor of 0 and forward direction therefore show that the state of
    // the run is not copied, while the settings and the wired listener are.
    Step(1, 0.25);

    SceneObject* copy = Instantiate(r->sceneObject());
    auto* c = copy->GetComponent<Recorder>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->duration, 2);
    EXPECT_EQ(c->style, Style::PingPong);
    EXPECT_EQ(c->onFinished.GetPersistentEventCount(), 1);
    EXPECT_EQ(c->onFinished.GetRuntimeListenerCount(), 0);
    EXPECT_EQ(c->TweenFactor(), 0);
    EXPECT_EQ(c->PlayingDirection(), Tween::Direction::Forward);
}

} // namespace
