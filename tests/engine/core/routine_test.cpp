/*
 * Checks when coroutine routines start, resume and stop, using frame numbers as the clock. A test
 * starts routines on one owner probe, steps the runtime by frames of 1/60 s, and compares the log,
 * where Mark writes a word and the frame it happened in. Since the first part of a body runs
 * inside StartRoutine, entries made before the first step carry frame 0.
 */
#include "probe.h"

#include "engine/core/time.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

class RoutineTest : public RuntimeTest {
protected:
    Probe* owner = nullptr;
    std::vector<std::string> log;
    // The test framework calls this after the constructors, when the fixture's runtime is already
    // current, so the owner is created in it.
    void SetUp() override { owner = AddProbe(SceneObject::Create("owner"), "o"); }
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(runtime->frameCount())); }

    // The routines in this class are member coroutines: their frames keep a pointer to the fixture
    // and write to its log after the starting call has returned.
    Routine WaitsSeconds(float s) {
        Mark("begin");
        co_await WaitForSeconds(s);
        Mark("end");
    }
    Routine WaitsRealSeconds(float s) {
        co_await WaitForSecondsRealtime(s);
        Mark("real");
    }
    Routine WaitsFrames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            Mark("tick");
        }
    }
    // The flag is read through the pointer at each check, so it must outlive the wait.
    Routine WaitsUntil(bool* flag) {
        WaitUntil raised([flag] { return *flag; });
        co_await raised;
        Mark("until");
    }
    Routine WaitsFor(RoutineHandle other) {
        co_await other;
        Mark("after");
    }
};

TEST_F(RoutineTest, BodyRunsAtOnceUpToTheFirstWait) {
    owner->StartRoutine(WaitsSeconds(1));
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"}));
}

TEST_F(RoutineTest, EachWaitKindResumesOnTheSimulatedClock) {
    bool flag = false;
    owner->StartRoutine(WaitsSeconds(0.5f)); // 30 frames of 1/60 s
    owner->StartRoutine(WaitsFrames(2));
    owner->StartRoutine(WaitsUntil(&flag));
    Step(3);
    flag = true;
    Step(30);
    // The flag is raised after frame 3, so frame 4 is the first to see it. The half second ends at
    // frame 30, since 30 / 60 = 0.5, although 33 frames are run.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "tick@1", "tick@2", "until@4", "end@30"}));
}

TEST_F(RoutineTest, GameSecondsHoldWhileTimeIsPausedRealSecondsDoNot) {
    Time::SetTimeScale(0);
    owner->StartRoutine(WaitsSeconds(0.1f));
    owner->StartRoutine(WaitsRealSeconds(0.1f));
    Step(12);
    // 0.1 s is 6 frames of 1/60 s. The real wait ends at frame 6, while the game wait has gained
    // nothing after 12 frames and needs 6 more once the scale is 1, ending at 18.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "real@6"}));
    Time::SetTimeScale(1);
    Step(6);
    EXPECT_EQ(log.back(), "end@18");
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesDisablingDoesNot) {
    owner->StartRoutine(WaitsFrames(100));
    Step(2);
    owner->SetEnabled(false);
    Step(2);
    // Two ticks before disabling and two after it: a disabled component's routine keeps running.
    EXPECT_EQ(log.size(), 4u);
    owner->sceneObject().SetActive(false);
    // Activating again does not revive the stopped routine, so the log stays at 4 entries.
    owner->sceneObject().SetActive(true);
    Step(3);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(runtime->routineCount(), 0u);

    owner->StartRoutine(WaitsFrames(100));
    Destroy(&owner->sceneObject());
    Step(3);
    EXPECT_EQ(runtime->routineCount(), 0u);
}

TEST_F(RoutineTest, StopByNameAndByHandle) {
    owner->StartRoutine(WaitsFrames(10), "a");
    owner->StartRoutine(WaitsFrames(10), "a");
    RoutineHandle b = owner->StartRoutine(WaitsFrames(10), "b");
    // One call stops both routines that share the name, leaving only "b" in the count.
    owner->StopRoutine("a");
    EXPECT_TRUE(b.IsRunning());
    EXPECT_EQ(runtime->routineCount(), 1u);
    owner->StopRoutine(b);
    EXPECT_FALSE(b.IsRunning());
    Step(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, ARoutineWaitsForAnotherToEnd) {
    RoutineHandle inner = owner->StartRoutine(WaitsFrames(3));
    owner->StartRoutine(WaitsFor(inner));
    Step(5);
    // The waiting routine resumes in the very frame the inner one ends, frame 3, not one frame
    // later.
    EXPECT_EQ(log, (std::vector<std::string>{"tick@1", "tick@2", "tick@3", "after@3"}));
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndStartOnInactiveIsRefused) {
    struct Self {
        static Routine StopsSelf(Probe* p, int* runs) {
            ++*runs;
            // This runs inside StartRoutine, before it has returned a handle. The body still goes
            // on to its next wait but is never resumed from there, so runs stays 1.
            p->StopAllRoutines();
            co_await NextFrame();
            ++*runs;
        }
    };
    int runs = 0;
    owner->StartRoutine(Self::StopsSelf(owner, &runs));
    Step(2);
    EXPECT_EQ(runs, 1);

    owner->sceneObject().SetActive(false);
    RoutineHandle h = owner->StartRoutine(WaitsFrames(1));
    EXPECT_FALSE(h.IsRunning());
    // The fixture clears the log capture for each test, which makes an exact count of 1 possible.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "inactive"), 1);
}

TEST_F(RoutineTest, StoppingAWaitReleasesWhatItsConditionHoldsExactlyOnce) {
    struct Holder {
        // Taken by value, the token is held by the coroutine's frame, and the condition's capture
        // holds it again.
        static Routine Holds(std::shared_ptr<int> token) {
            WaitUntil never([token] { return false; });
            co_await never;
        }
    };
    auto token = std::make_shared<int>(1);
    owner->StartRoutine(Holder::Holds(token));
    Step(2);
    EXPECT_GT(token.use_count(), 1);
    owner->StopAllRoutines();
    // Stopping frees the suspended frame at once, with no further step. A copy left behind would
    // keep the count above 1.
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(RoutineTest, AConditionMayStopItsOwnRoutine) {
    struct Self {
        static Routine StopsWhileChecked(Probe* p, int* after) {
            // The condition is a local of the routine it stops. Its true result must not resume
            // that routine afterwards, so after stays 0.
            WaitUntil stopping([p] {
                p->StopAllRoutines();
                return true;
            });
            co_await stopping;
            ++*after;
        }
    };
    int after = 0;
    owner->StartRoutine(Self::StopsWhileChecked(owner, &after));
    Step(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(runtime->routineCount(), 0u);
}

} // namespace
