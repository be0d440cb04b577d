/*
 * Checks three ways to reach a shared component: Instance() on a class made on demand,
 * LoadSingleton by object name, and SharedInstance of DestructiveParent. It also checks the
 * countdown that DestructiveParent keeps for its children. The tests build scene objects by hand
 * and move time on with Step, 1/60 second a frame. The effect of a Destroy call is looked at only
 * after a further Step.
 */
#include "app/destructive_parent.h"
#include "app/lazy_single_istance.h"
#include "app/singleton_utility.h"

#include "app_fixture.h"

using namespace Engine;
using Orvale::Utilities::SingletonUtility;

class Jukebox : public LazySingleIstance<Jukebox> {};
ORVALE_REGISTER_TYPE(Jukebox, "Jukebox") {}

namespace {

class SharedInstanceTest : public AppTest {};

TEST_F(SharedInstanceTest, InstanceCreatesOneObjectNamedAfterTheClass) {
    Jukebox* a = Jukebox::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sceneObject().name, "Jukebox (SingleIstance)");
    EXPECT_EQ(Jukebox::Instance(), a);
    EXPECT_EQ(runtime->FindComponents<Jukebox>().size(), 1u);
}

TEST_F(SharedInstanceTest, TwoInScenesWarnOnceAndTheFirstWins) {
    auto* first = SceneObject::Create("one")->AddComponent<Jukebox>();
    SceneObject::Create("two")->AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), first);
    EXPECT_EQ(Jukebox::Instance(), first);
    // Instance() ran twice above with two candidates present, so a count of one means the second
    // call does not repeat the warning.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning,
                                   "[SingleIstanceComponent] More than one instance of 'Jukebox' was found!"),
              1);
}

TEST_F(SharedInstanceTest, ALateDuplicateWarnsOnCreationAndChangesNothing) {
    Jukebox* registered = Jukebox::Instance();
    auto* late = SceneObject::Create("late")->AddComponent<Jukebox>();
    (void)late;
    // The registered one was found first (it is earlier in the scene), so nothing is said.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "already exist."), 0);
    // Scene order decides which instance a newcomer is compared with. Behind "late", the
    // registered object is no longer found first, so creating "later" meets a different instance
    // and warns, while the registration stays as it was.
    registered->sceneObject().transform.SetAsLastSibling();
    SceneObject::Create("later")->AddComponent<Jukebox>();
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning,
                                   "[SingleIstanceComponent] An instance of 'Jukebox' already exist."),
              1);
    EXPECT_EQ(Jukebox::Instance(), registered);
}

TEST_F(SharedInstanceTest, AfterDestructionALiveInstanceIsReturned) {
    Jukebox* a = Jukebox::Instance();
    Destroy(&a->sceneObject());
    Step();
    Jukebox* b = Jukebox::Instance();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsAlive());
}

class Beacon : public Component {};
ORVALE_REGISTER_TYPE(Beacon, "Beacon") {}

TEST_F(SharedInstanceTest, LoadSingletonPrefersTheSceneThenTheTemplate) {
    auto* inScene = SceneObject::Create("Lighthouse")->AddComponent<Beacon>();
    // The template calls its object "FromTemplate", so the name check on the clone below shows
    // that the clone ends up with the requested name and not the template's.
    WriteFile("Resources/Prefabs/Lighthouse.json",
              R"({"object": {"name": "FromTemplate", "components": [{"type": "Beacon"}]}})");
    EXPECT_EQ(SingletonUtility::LoadSingleton<Beacon>("Lighthouse"), inScene);

    Destroy(&inScene->sceneObject());
    Step();
    Beacon* cloned = SingletonUtility::LoadSingleton<Beacon>("Lighthouse");
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->sceneObject().name, "Lighthouse");
    EXPECT_TRUE(cloned->sceneObject().scene()->isPersistent());

    EXPECT_EQ(SingletonUtility::LoadSingleton<Beacon>("Nothing"), nullptr);
}

class DestructiveParentTest : public AppTest {
protected:
    DestructiveParent* parent = nullptr;
    void SetUp() override {
        parent = SceneObject::Create("DP")->AddComponent<DestructiveParent>();
        parent->defaultDestructionTime = 1;
        Step();
    }
    // Searches by object identity, since the table test gives all its children the same name. The
    // result -999 means the child has no timer, a value that no case expects.
    static float TimeOf(DestructiveParent* p, SceneObject* child) {
        for (auto& [ref, t] : p->ChildTimerDictionary)
            if (ref.Get() == child)
                return t;
        return -999;
    }
};

TEST_F(DestructiveParentTest, TimersByArgument) {
    struct Case {
        const char* behaviour;
        float first, second;
        float expected; // remaining time right after the calls
    };
    const Case cases[] = {
        {"a negative timer takes the default", -1, 0, 1},
        {"a known child with 5 gets 5", 2, 5, 5},
        {"a known child with 0 keeps its time", 2, 0, 2},
        {"a known child with -1 keeps its time", 2, -1, 2},
        {"not a number takes the default", std::nanf(""), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* child = SceneObject::Create("child");
        parent->AddChild(&child->transform, c.first);
        // A second value of 0 normally means "no second call". The test on 2 makes an exception
        // for the row (2, 0), which needs a real second call with 0 to show that the child keeps
        // its 2 seconds. The rows starting with -1 and NaN make one call.
        if (c.second != 0 || c.first == 2)
            parent->AddChild(&child->transform, c.second);
        EXPECT_FLOAT_EQ(TimeOf(parent, child), c.expected);
        EXPECT_EQ(child->parent(), &parent->sceneObject());
    }
}

TEST_F(DestructiveParentTest, ZeroDestroysAtTheNextStepAndTheDefaultAfterItsTime) {
    auto* now = SceneObject::Create("now");
    auto* later = SceneObject::Create("later");
    Ref<SceneObject> nowRef(now), laterRef(later);
    parent->AddChild(&now->transform, 0);
    parent->AddChild(&later->transform, -1);
    Step();
    EXPECT_FALSE(nowRef);
    EXPECT_TRUE(laterRef);
    // Together with the step above this makes 59 frames, about 0.983 s, just short of the default
    // of 1 s. The two frames after it bring the total to 61, about 1.017 s.
    Step(58);
    EXPECT_TRUE(laterRef);
    Step(2);
    EXPECT_FALSE(laterRef);
}

TEST_F(DestructiveParentTest, AChildMovedAwayIsSparedAndPlainReparentingGetsTheDefault) {
    auto* moved = SceneObject::Create("moved");
    Ref<SceneObject> movedRef(moved);
    parent->AddChild(&moved->transform, 0.5f);
    moved->transform.SetParent(nullptr);
    Step(60);
    EXPECT_TRUE(movedRef);
    EXPECT_TRUE(parent->ChildTimerDictionary.empty());

    auto* adopted = SceneObject::Create("adopted");
    adopted->transform.SetParent(&parent->transform());
    Step();
    // The child was never passed to AddChild. The step that notices it gives it the default and
    // already takes one frame off: 1 - 1/60, about 0.983.
    EXPECT_NEAR(TimeOf(parent, adopted), 1.0f - 1.0f / 60.0f, 1e-5f);
}

TEST_F(DestructiveParentTest, PausedTimeHoldsTheTimers) {
    auto* child = SceneObject::Create("child");
    Ref<SceneObject> ref(child);
    parent->AddChild(&child->transform, 0.1f);
    runtime->SetTimeScale(0);
    Step(60);
    EXPECT_TRUE(ref);
    runtime->SetTimeScale(1);
    // Seven frames are about 0.117 s. Six would land right on 0.1 s, where rounding could decide
    // the result.
    Step(7);
    EXPECT_FALSE(ref);
}

TEST_F(DestructiveParentTest, SharedInstanceIsFoundByNameOrNothing) {
    // The parent exists but is still named "DP", so the lookup by name finds nothing, and it does
    // not create an object either.
    EXPECT_EQ(DestructiveParent::SharedInstance(), nullptr);
    EXPECT_FALSE(DestructiveParent::SharedInstanceCreated());
    parent->sceneObject().name = DestructiveParent::DefaultInstanceName;
    EXPECT_EQ(DestructiveParent::SharedInstance(), parent);
    EXPECT_TRUE(DestructiveParent::SharedInstanceCreated());
    EXPECT_TRUE(parent->sceneObject().scene()->isPersistent());
}

} // namespace
