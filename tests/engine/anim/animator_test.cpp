/*
 * Drives an animator frame by frame and checks its state, its normalised time, its triggers and
 * what it writes to the object. The fixture puts an animator with the shared hand controller on
 * one object; a test then calls Play or SetTrigger, steps the runtime and reads the result. Play
 * takes effect at once, while a trigger waits for the next frame. A plain Step runs frames of 1/60
 * s, so 30 frames are half a second. The last test goes through the type registry instead, setting
 * fields and calling operations by name.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animator_controller.h"
#include "engine/anim/sprite_target.h"
#include "engine/core/resources.h"
#include "engine/core/type_registry.h"
#include "tests/engine/core/probe.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace Engine;
using namespace Engine::Testing;

namespace {

// The tutorial hand's kind of controller: a resting bob, a tap that goes back to rest by itself,
// a twist, a drag, and a pause state without keys.
constexpr const char* kHand = R"({
  "defaultState": "Idle",
  "triggers": ["Select", "Rotate", "Idle", "Move"],
  "clips": {
    "Bob":   { "loop": true, "localPosition": { "y": [[0, 0], [0.5, 10], [1, 0]] } },
    "Tap":   { "localScale": { "x": [[0, 1], [0.25, 0.8]], "y": [[0, 1], [0.25, 0.8]] }, "length": 0.5,
               "sprites": [[0, "Sprites/HandOpen"], [0.25, "Sprites/HandPressed"]] },
    "Twist": { "loop": true, "localEulerAngles": { "z": [[0, 0], [0.5, 45], [1, 0]] } },
    "Drag":  { "localPosition": { "x": [[0, 0], [1, 100]] }, "sprites": [[0, "Sprites/HandPressed"]] }
  },
  "states": [
    { "name": "Idle", "clip": "Bob" },
    { "name": "Tap", "clip": "Tap" },
    { "name": "Twist", "clip": "Twist" },
    { "name": "Drag", "clip": "Drag" },
    { "name": "Pause" }
  ],
  "transitions": [
    { "from": "*", "to": "Tap", "trigger": "Select" },
    { "from": "*", "to": "Twist", "trigger": "Rotate" },
    { "from": "Tap", "to": "Idle", "exitTime": 1 },
    { "from": "Twist", "to": "Idle", "trigger": "Idle" },
    { "from": "Idle", "to": "Drag", "trigger": "Move" },
    { "from": "Drag", "to": "Pause", "trigger": "Idle", "exitTime": 0.5 },
    { "from": "Pause", "to": "Idle", "exitTime": 2 }
  ]
})";

// Parses the text once and hands the same controller to all tests, which lets them compare
// controllers by pointer. A test that needs a changed one has to copy it first, or the change
// would reach the tests that follow.
std::shared_ptr<AnimatorController> Hand() {
    static std::shared_ptr<AnimatorController> hand = [] {
        AnimatorControllerResult result = AnimatorController::TryParse(kHand, "Hand");
        EXPECT_TRUE(result) << result.error;
        return result.controller;
    }();
    return hand;
}

/// Stands in for the UI image: records the sprites it is told to show.
class SpriteRecorder : public Component, public ISpriteTarget {
public:
    // One entry for each call, in order and with repeats kept, so an unneeded second call for the
    // same sprite would show.
    std::vector<std::string> shown;
    void ApplySprite(const std::string& spriteName) override { shown.push_back(spriteName); }
};

class AnimatorTest : public RuntimeTest {
public:
    // The object starts at x = 5, a value that the resting clip has no key for, so a write to the
    // wrong axis can be seen. The check is an EXPECT because gtest's ASSERT macros return from the
    // function and do not compile in a constructor.
    AnimatorTest() {
        hand = SceneObject::Create("Hand");
        hand->transform.localPosition = {5, 0, 0};
        animator = hand->AddComponent<Animator>();
        EXPECT_TRUE(animator->SetController(Hand()));
    }

    /// Steps until the frame count reaches `total` since the fixture began (or since the last Reset).
    void StepTo(int total) {
        // Runs the difference, so totals have to ascend within a test: after StepTo(15),
        // StepTo(30) runs 15 more frames.
        Step(total - stepped);
        stepped = total;
    }

    SceneObject* hand = nullptr;
    Animator* animator = nullptr;
    // Counts the frames run by StepTo alone. A test that mixes in plain Step calls would see its
    // totals shifted by them.
    int stepped = 0;
};

TEST_F(AnimatorTest, ItStartsInTheDefaultStateShowingItsFirstPose) {
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(hand->transform.localPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(hand->transform.localPosition.x, 5.0f) << "an axis without keys is left alone";
}

TEST_F(AnimatorTest, ATriggerMovesToItsTargetStateInTheNextFrame) {
    // The cases cover both sources of a transition, any state and the current one, and the two
    // reasons why a trigger may have to wait.
    const struct {
        const char* from;
        const char* trigger;
        const char* to;
        bool stillSet; // no transition was taken and the trigger is still set
    } rows[] = {
        {"Idle", "Select", "Tap", false},  // from any state
        {"Twist", "Select", "Tap", false}, // from any state
        {"Tap", "Select", "Tap", false},   // from any state, into itself: starts over
        {"Tap", "Rotate", "Twist", false}, // from any state
        {"Idle", "Move", "Drag", false},   // the state's own
        {"Twist", "Idle", "Idle", false},  // the state's own
        {"Twist", "Move", "Twist", true},  // no transition of Twist uses it: it waits
        {"Drag", "Idle", "Drag", true},    // needs its exit time as well
        {"Pause", "Select", "Tap", false}, // a state without keys
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " + " + row.trigger);
        animator->Play(row.from);
        // Six frames are 0.1 s. That is 0.2 of Tap, 0.1 of Drag and 0.1 of Pause, all short of
        // their exit times of 1, 0.5 and 2, so no state is left before the trigger is set.
        Step(6); // some way into the state
        animator->SetTrigger(row.trigger);
        EXPECT_TRUE(animator->IsTriggerSet(row.trigger));
        EXPECT_EQ(animator->currentState(), row.from) << "nothing happens before the next frame";
        Step();
        EXPECT_EQ(animator->currentState(), row.to);
        EXPECT_EQ(animator->IsTriggerSet(row.trigger), row.stillSet);
        if (row.stillSet) {
            // Time above 0 shows that the state ran on and was not entered again, which its
            // unchanged name alone could not tell.
            EXPECT_GT(animator->normalizedTime(), 0.0f);
        } else {
            EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f) << "a triggered state starts at its beginning";
        }
        // Keeps a trigger that is still waiting from reaching the next row.
        animator->ResetTrigger(row.trigger);
    }
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Animator"), 0);
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilConsumedOrReset) {
    // Twist has no transition on "Move", but Idle has one to Drag. The trigger can therefore wait
    // here through 90 frames, one and a half turns of the clip.
    animator->Play("Twist");
    animator->SetTrigger("Move");
    Step(90);
    EXPECT_EQ(animator->currentState(), "Twist");
    EXPECT_TRUE(animator->IsTriggerSet("Move"));

    animator->SetTrigger("Idle");
    // Both triggers are set now, yet the frame stops at Idle; "Move" has to wait for the frame
    // after it.
    Step();
    EXPECT_EQ(animator->currentState(), "Idle") << "one transition a frame";
    Step();
    EXPECT_EQ(animator->currentState(), "Drag")
        << "the waiting trigger is taken as soon as a transition uses it";
    EXPECT_FALSE(animator->IsTriggerSet("Move"));

    animator->Play("Twist");
    animator->SetTrigger("Move");
    animator->ResetTrigger("Move");
    animator->SetTrigger("Idle");
    // The first frame enters Idle. The next two would go on to Drag if the reset had left "Move"
    // set.
    Step(3);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, TransitionsFromAnyStateAreTriedFirst) {
    // Twist has its own transition on "Idle"; "Select" leads to Tap from any state.
    animator->Play("Twist");
    // Both triggers have a transition that could be taken now. "Idle" is set first, so the result
    // depends on the order of trying and not on the order of setting.
    animator->SetTrigger("Idle");
    animator->SetTrigger("Select");
    Step();
    EXPECT_EQ(animator->currentState(), "Tap");
    EXPECT_TRUE(animator->IsTriggerSet("Idle")) << "the transition not taken leaves its trigger set";
}

TEST_F(AnimatorTest, ALoopingPositionClipReturnsToItsStart) {
    // The bob rises to 10 at 0.5 s and is back at 0 after 1 s, so frame 90 is the top of the
    // second pass. Normalised time does not wrap with the clip: it reads 1.5 there.
    const struct {
        int frame;
        float y;
        float normalized;
    } timeline[] = {
        {15, 5, 0.25f}, {30, 10, 0.5f}, {45, 5, 0.75f}, {60, 0, 1.0f}, {90, 10, 1.5f}, {120, 0, 2.0f},
    };
    for (const auto& point : timeline) {
        StepTo(point.frame);
        EXPECT_NEAR(hand->transform.localPosition.y, point.y, 1e-3) << "frame " << point.frame;
        EXPECT_NEAR(animator->normalizedTime(), point.normalized, 1e-5) << "frame " << point.frame;
        EXPECT_FLOAT_EQ(hand->transform.localPosition.x, 5.0f);
    }
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, ANonLoopingClipHoldsItsLastKey) {
    animator->Play("Drag");
    // No frame has run yet. The fixture left x at 5, so the 0 comes from Play applying the first
    // pose right away.
    EXPECT_FLOAT_EQ(hand->transform.localPosition.x, 0.0f);
    const struct {
        int frame;
        // The keys run from 0 to 100 in one second, giving 50 at frame 30; from frame 60 on the
        // value stays at 100.
        float x;
    } timeline[] = {{30, 50}, {60, 100}, {61, 100}, {180, 100}};
    for (const auto& point : timeline) {
        StepTo(point.frame);
        EXPECT_NEAR(hand->transform.localPosition.x, point.x, 1e-3) << "frame " << point.frame;
    }
    EXPECT_NEAR(animator->normalizedTime(), 3.0f, 1e-5) << "normalised time keeps counting passes";
    EXPECT_EQ(animator->currentState(), "Drag");
}

TEST_F(AnimatorTest, RotationAndScaleKeys) {
    animator->Play("Twist");
    Step(30);
    // Half a second in is the middle key, 45 degrees.
    EXPECT_NEAR(hand->transform.localEulerAngles().z, 45.0f, 1e-3);
    Step(30);
    // Compares whole rotations, so the check does not depend on how an angle close to zero is
    // expressed in Euler form.
    EXPECT_NEAR(Quaternion::Angle(hand->transform.localRotation, Quaternion::Identity()), 0.0f, 1e-2);

    animator->Play("Tap");
    EXPECT_FLOAT_EQ(hand->transform.localScale.x, 1.0f);
    // Fifteen frames reach the key at 0.25 s. The scale's z axis has no keys and keeps its 1.
    Step(15);
    EXPECT_NEAR(hand->transform.localScale.x, 0.8f, 1e-5);
    EXPECT_NEAR(hand->transform.localScale.y, 0.8f, 1e-5);
    EXPECT_FLOAT_EQ(hand->transform.localScale.z, 1.0f);
}

TEST_F(AnimatorTest, AnExitTimeLeavesTheStateWhenReached) {
    // Tap lasts 0.5 s and goes back to Idle at its end; the time past the end carries over.
    const struct {
        const char* behaviour;
        double step;
        int framesInTap;      // frames after which it is still in Tap
        float idleNormalized; // Idle's normalised time in the frame it is entered
    } rows[] = {
        {"frames of 1/60 s reach the end exactly", 1.0 / 60, 29, 0.0f},
        {"frames of 0.2 s overshoot by 0.1 s", 0.2, 2, 0.1f},
        {"frames of 0.3 s overshoot by 0.1 s", 0.3, 1, 0.1f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        animator->Play("Tap");
        // Stops one frame before the end, so the single step below is the one that has to leave.
        Step(row.framesInTap, row.step);
        EXPECT_EQ(animator->currentState(), "Tap");
        Step(1, row.step);
        EXPECT_EQ(animator->currentState(), "Idle");
        EXPECT_NEAR(animator->normalizedTime(), row.idleNormalized, 1e-5);
    }
}

TEST_F(AnimatorTest, AnExitTimeWithATriggerNeedsBoth) {
    animator->Play("Drag");
    animator->SetTrigger("Idle");
    // Drag's exit time of 0.5 falls at frame 30 of its one-second clip. At frame 29 the trigger is
    // set but the time is short, so the trigger is not used up.
    Step(29);
    EXPECT_EQ(animator->currentState(), "Drag");
    EXPECT_TRUE(animator->IsTriggerSet("Idle"));
    Step();
    EXPECT_EQ(animator->currentState(), "Pause");
    EXPECT_FALSE(animator->IsTriggerSet("Idle"));
    // A state without keys counts one second per pass: its exit time of 2 is two seconds.
    Step(119);
    EXPECT_EQ(animator->currentState(), "Pause");
    // Pause was entered exactly at its start, so 119 frames read as 119/60 and the 120th reaches
    // 2.
    EXPECT_NEAR(animator->normalizedTime(), 119.0f / 60, 1e-5);
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, TimeFollowsGameTimeAndSpeed) {
    const struct {
        float speed;
        float timeScale;
        int frames;
        float normalized;
    } rows[] = {
        {1, 1, 30, 0.5f}, {2, 1, 30, 1.0f}, {0.5f, 1, 30, 0.25f},
        {0, 1, 30, 0.0f}, {1, 0, 30, 0.0f}, {1, 0.5f, 60, 0.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("speed " + std::to_string(row.speed) + ", time scale " + std::to_string(row.timeScale));
        // Sets the time back to 0, so a row does not add to the one before. Idle has no exit time,
        // so even the row that reaches 1.0 stays in it.
        animator->Play("Idle");
        animator->speed = row.speed;
        runtime->SetTimeScale(row.timeScale);
        Step(row.frames);
        EXPECT_NEAR(animator->normalizedTime(), row.normalized, 1e-5);
    }
}

TEST_F(AnimatorTest, SpriteKeysReachTheSpriteTargetsOnItsObjectWhenTheSpriteChanges) {
    // Two recorders on the animator's own object show that all targets there are told, and one on
    // another object that the search ends there.
    auto* first = hand->AddComponent<SpriteRecorder>();
    auto* second = hand->AddComponent<SpriteRecorder>();
    auto* elsewhere = SceneObject::Create("Other")->AddComponent<SpriteRecorder>();
    animator->Play("Tap");
    Step(30); // the sprite changes at 0.25 s; then back to Idle, whose clip has no sprites
    animator->Play("Drag");
    Step(5);
    // Thirty frames of Tap give two entries, not thirty. The second "HandPressed" comes from
    // entering Drag: a newly entered state shows its sprite even if it is the one shown last.
    const std::vector<std::string> expected = {"Sprites/HandOpen", "Sprites/HandPressed",
                                               "Sprites/HandPressed"};
    EXPECT_EQ(first->shown, expected);
    EXPECT_EQ(second->shown, expected);
    EXPECT_TRUE(elsewhere->shown.empty());
}

TEST_F(AnimatorTest, AnUnknownTriggerOrStateIsLoggedAndChangesNothing) {
    struct Row {
        const char* behaviour;
        std::function<void(Animator&)> act;
        const char* logged;
    };
    const Row rows[] = {
        {"an unknown trigger", [](Animator& a) { a.SetTrigger("Jump"); }, "no trigger \"Jump\""},
        {"resetting an unknown trigger", [](Animator& a) { a.ResetTrigger("Jump"); }, "no trigger \"Jump\""},
        {"a trigger in the wrong case", [](Animator& a) { a.SetTrigger("select"); }, "no trigger \"select\""},
        {"an unknown state", [](Animator& a) { a.Play("Fly"); }, "no state \"Fly\""},
        {"the any-state mark as a state", [](Animator& a) { a.Play("*"); }, "no state \"*\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        animator->Play("Twist");
        animator->SetTrigger("Move"); // waiting, so a change to the triggers would show
        Step(12);
        // Twelve frames are 0.2 s into the twist, where z is 18 degrees, so a restart of the state
        // would be visible in the rotation.
        const Quaternion rotation = hand->transform.localRotation;
        // An exact comparison is right here, because no frame runs between the two readings.
        const auto sameRotation = [&] {
            const Quaternion now = hand->transform.localRotation;
            return now.x == rotation.x && now.y == rotation.y && now.z == rotation.z && now.w == rotation.w;
        };
        const float normalized = animator->normalizedTime();
        // Clears what earlier rows logged, so the count of 1 belongs to this call.
        Log::ClearCapture();
        row.act(*animator);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, row.logged), 1);
        EXPECT_EQ(animator->currentState(), "Twist");
        EXPECT_FLOAT_EQ(animator->normalizedTime(), normalized);
        EXPECT_TRUE(sameRotation());
        EXPECT_TRUE(animator->IsTriggerSet("Move"));
        for (const char* trigger : {"Select", "Rotate", "Idle"})
            EXPECT_FALSE(animator->IsTriggerSet(trigger)) << trigger;
        // Triggers act in the next frame, so a wrongly accepted "select" would not show until now,
        // as a move to Tap.
        Step();
        EXPECT_EQ(animator->currentState(), "Twist");
        animator->ResetTrigger("Move");
    }
}

TEST_F(AnimatorTest, WithoutAControllerItLogsAndDoesNothing) {
    auto* bare = SceneObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Select");
    bare->Play("Idle");
    // One error from each of the two calls above.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "without a controller"), 2);
    Step(3);
    // Frames without a controller are harmless and leave the state name empty.
    EXPECT_EQ(bare->currentState(), "");
    EXPECT_FLOAT_EQ(bare->normalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, AControllerThatFailsValidationIsRefused) {
    // Copies the shared controller before spoiling it, since the original is used by the other
    // tests.
    auto broken = std::make_shared<AnimatorController>(*Hand());
    broken->name = "Broken";
    // Adds a transition from any state with trigger -1 and no exit time, so it has no condition at
    // all.
    broken->transitions.push_back({AnimatorTransition::AnyState, 0, -1, std::nullopt});
    EXPECT_FALSE(animator->SetController(broken));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Broken"), 1);
    // The refusal comes before the old controller is let go: the animator still holds the very
    // same object.
    EXPECT_EQ(animator->controller(), Hand());
}

TEST_F(AnimatorTest, EnablingStartsOverInTheDefaultStateAndDisablingClearsTriggers) {
    // The actions get the fixture itself because one row needs the animator and the other its
    // object. Both are public there, as a test body may not reach protected members through a
    // reference to the base fixture.
    struct Row {
        const char* behaviour;
        std::function<void(AnimatorTest&)> stop, resume;
    };
    const Row rows[] = {
        {"disabling the animator", [](AnimatorTest& t) { t.animator->SetEnabled(false); },
         [](AnimatorTest& t) { t.animator->SetEnabled(true); }},
        {"deactivating its object", [](AnimatorTest& t) { t.hand->SetActive(false); },
         [](AnimatorTest& t) { t.hand->SetActive(true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        animator->Play("Twist");
        // "Move" is the telling trigger: Twist does not use it, but Idle does, so if it outlived
        // the stop the animator would go on to Drag after resuming.
        animator->SetTrigger("Move");
        Step(10);
        row.stop(*this);
        // Checked before resuming, so it is the stop that clears triggers and not the restart.
        EXPECT_FALSE(animator->IsTriggerSet("Move"));
        const float z = hand->transform.localEulerAngles().z;
        Step(10);
        EXPECT_FLOAT_EQ(hand->transform.localEulerAngles().z, z) << "a stopped animator moves nothing";
        row.resume(*this);
        EXPECT_EQ(animator->currentState(), "Idle");
        EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
        // This frame would take the transition to Drag if a trigger were still set.
        Step();
        EXPECT_EQ(animator->currentState(), "Idle");
    }
}

TEST_F(AnimatorTest, ACloneSharesTheControllerAndStartsAfresh) {
    // Speed, state and a waiting trigger are all moved off their defaults, so the checks can tell
    // what a clone takes over from what it starts anew.
    animator->speed = 2;
    animator->Play("Twist");
    animator->SetTrigger("Move");
    Step(5);
    SceneObject* copy = Instantiate(*hand);
    auto* cloned = copy->GetComponent<Animator>();
    ASSERT_NE(cloned, nullptr);
    // The same pointer, not an equal copy: one controller serves both animators, while state and
    // triggers belong to each.
    EXPECT_EQ(cloned->controller(), animator->controller());
    EXPECT_FLOAT_EQ(cloned->speed, 2.0f);
    EXPECT_EQ(cloned->currentState(), "Idle");
    EXPECT_FALSE(cloned->IsTriggerSet("Move"));
    cloned->SetTrigger("Select");
    // Both animators run in this frame, and the clone's trigger must not move the original out of
    // Twist.
    Step();
    EXPECT_EQ(cloned->currentState(), "Tap");
    EXPECT_EQ(animator->currentState(), "Twist");
    EXPECT_TRUE(animator->IsTriggerSet("Move"));
}

// Reads scene data through the registry as the scene loader does, loading assets by resource path.
class AssetContext : public FieldReadContext {
public:
    // The fields read in the test hold assets and plain values, so any request for an object
    // reference is answered with an error.
    Object* ResolveReference(std::string_view, std::string& error) override {
        error = "no references here";
        return nullptr;
    }
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path,
                                    std::string& error) override {
        // The type is passed along because the returned pointer is untyped; the field that asked
        // has to know what it points to.
        return Resources::LoadAsset(type, path, error);
    }
};

TEST_F(AnimatorTest, SceneDataNamesTheControllerByResourcePathAndCallsTheOperations) {
    static std::atomic<int> counter{0};
    // The process id separates test runs that overlap, and the counter separates repeats of the
    // test within one process.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("orvale-anim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root / "Animations");
    // Restores the asset root and deletes the folder when the test ends, also when an ASSERT
    // returns early. The previous root is read as this object is built, so it has to exist before
    // the new root is set below.
    struct Cleanup {
        std::filesystem::path root;
        std::filesystem::path previous = Resources::assetRoot();
        ~Cleanup() {
            Resources::SetAssetRoot(previous);
            // Takes the place of an exception from the removal, which must not leave a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    } cleanup{root};
    Resources::SetAssetRoot(root);
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the loader opens it.
    std::ofstream(root / "Animations/Hand.json") << kHand;
    std::ofstream(root / "Animations/Broken.json")
        << R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})";

    const TypeInfo* type = TypeRegistry::Get().Find("Engine.Animator");
    ASSERT_NE(type, nullptr);
    for (const char* op : {"SetTrigger", "ResetTrigger", "Play"}) {
        ASSERT_NE(type->FindOperation(op), nullptr) << op;
        EXPECT_EQ(type->FindOperation(op)->arg, ArgKind::String) << op;
    }
    auto made = type->create();
    // Created through the registry, the animator has neither an object nor a controller yet, so it
    // is in no state.
    EXPECT_EQ(static_cast<Animator*>(made.get())->currentState(), "");
    AssetContext context;
    // The refused values come first and the accepted ones after them, which also shows that a
    // failed read does not stop the same field from being set later.
    const struct {
        const char* field;
        DataNode value;
        const char* error; // null: accepted
    } rows[] = {
        {"controller", DataNode::String("Animations/Broken.json"), "transitions[0].to: no state named \"B\""},
        {"controller", DataNode::String("Animations/Missing.json"), "cannot be read"},
        {"speed", DataNode::String("fast"), "expected a number"},
        {"controller", DataNode::String("Animations/Hand.json"), nullptr},
        {"speed", DataNode::Number(0.5, false), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        const FieldInfo* field = type->FindField(row.field);
        ASSERT_NE(field, nullptr);
        FieldResult result =
            field->read(made.get(), row.value, context, std::string("components[1].") + row.field);
        if (row.error) {
            ASSERT_TRUE(result.has_value());
            EXPECT_NE(result->find(row.error), std::string::npos) << *result;
        } else {
            EXPECT_FALSE(result.has_value()) << *result;
        }
    }

    EXPECT_EQ(static_cast<Animator*>(made.get())->currentState(), "Idle") << "waiting in the default state";
    // Attaching takes over ownership and leaves "made" empty, so from here on the animator is
    // reached through the returned pointer.
    auto* loaded = static_cast<Animator*>(SceneObject::Create("Hand 2")->AttachComponent(std::move(made)));
    ASSERT_NE(loaded->controller(), nullptr);
    EXPECT_FLOAT_EQ(loaded->speed, 0.5f);
    EXPECT_EQ(loaded->currentState(), "Idle");
    // The argument travels as a generic value, matching the String kind checked above. As with a
    // direct call, the trigger needs one frame to act, while Play below does not.
    type->FindOperation("SetTrigger")->invoke(loaded, Value(std::string("Rotate")));
    Step();
    EXPECT_EQ(loaded->currentState(), "Twist");
    type->FindOperation("Play")->invoke(loaded, Value(std::string("Drag")));
    EXPECT_EQ(loaded->currentState(), "Drag");
    Step(60);
    // Sixty frames are one second, which at speed 0.5 covers half of Drag's one-second clip.
    EXPECT_NEAR(loaded->normalizedTime(), 0.5f, 1e-5) << "at half speed";
}

} // namespace
