#include "probe.h"

#include "engine/core/wired_event.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

class WiredEventTest : public RuntimeTest {};

TEST_F(WiredEventTest, PersistentListenersFirstThenRuntimeInOrder) {
    auto* p = AddProbe(SceneObject::Create("p"), "p");
    WiredEvent<int> event;
    PersistentListener wired;
    wired.target = Ref<Object>(p);
    wired.operation = "Count";
    wired.argument = Value{int32_t{7}}; // a constant wins over the event's argument
    event.persistent.push_back(wired);
    std::vector<int> seen;
    event.AddListener([&](int v) { seen.push_back(v); });
    event.AddListener([&](int v) { seen.push_back(v * 10); });
    Journal().clear();
    event.Invoke(2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p.Count(7)"}));
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
}

TEST_F(WiredEventTest, RemoveAllListenersKeepsPersistentOnes) {
    auto* p = AddProbe(SceneObject::Create("p"), "p");
    WiredEvent<> event;
    PersistentListener wired;
    wired.target = Ref<Object>(p);
    wired.operation = "Ping";
    event.persistent.push_back(wired);
    int runtimeCalls = 0;
    event.AddListener([&] { ++runtimeCalls; });
    event.RemoveAllListeners();
    Journal().clear();
    event.Invoke();
    EXPECT_EQ(runtimeCalls, 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p.Ping"}));
    EXPECT_EQ(event.GetPersistentEventCount(), 1);
}

TEST_F(WiredEventTest, ListenersAddedOrRemovedDuringANotification) {
    WiredEvent<> event;
    std::vector<std::string> calls;
    ListenerId second = 0;
    event.AddListener([&] {
        calls.push_back("first");
        event.AddListener([&] { calls.push_back("late"); });
        event.RemoveListener(second);
    });
    second = event.AddListener([&] { calls.push_back("second"); });
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls[0], "first");
    EXPECT_EQ(calls[1], "late");
}

TEST_F(WiredEventTest, ScopedConnectionDisconnectsAndDestroyedTargetsAreSkipped) {
    WiredEvent<> event;
    int calls = 0;
    {
        ScopedConnection c = event.Connect([&] { ++calls; });
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(calls, 1);

    auto* p = AddProbe(SceneObject::Create("p"), "p");
    PersistentListener wired;
    wired.target = Ref<Object>(p);
    wired.operation = "Ping";
    event.persistent.push_back(wired);
    Destroy(&p->sceneObject());
    Step();
    Journal().clear();
    event.Invoke();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(WiredEventTest, SceneObjectTargetSetsActive) {
    auto* popup = SceneObject::Create("popup");
    WiredEvent<> event;
    PersistentListener wired;
    wired.target = Ref<Object>(popup);
    wired.operation = "SetActive";
    wired.argument = Value{false};
    event.persistent.push_back(wired);
    event.Invoke();
    EXPECT_FALSE(popup->activeSelf());
}

} // namespace
