/*
 * Checks events with two kinds of listener: persistent ones, stored as a target, an operation name
 * and an optional constant, and runtime ones, added as callables. A test wires an event, invokes
 * it, and reads the effects from the probe journal or from captured variables. The last test sends
 * shared objects and records through the same named operations, both by event and by message, and
 * covers arguments of the wrong type.
 */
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
    // Attaching the probe has already written lifecycle entries, which would spoil the exact
    // comparison below.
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
    // Captured by reference, because the id is known only after the first listener, which uses it,
    // has been added.
    ListenerId second = 0;
    event.AddListener([&] {
        calls.push_back("first");
        event.AddListener([&] { calls.push_back("late"); });
        event.RemoveListener(second);
    });
    second = event.AddListener([&] { calls.push_back("second"); });
    event.Invoke();
    // A listener added during a notification waits for the next one, and a listener removed before
    // its turn is not called.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // The first listener runs again and removes an id that is already gone, which has no effect.
    // The "late" called here was added by the first Invoke; the one added now waits in turn.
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
    // The connection ended with its scope, so this call leaves the count at 1.
    event.Invoke();
    EXPECT_EQ(calls, 1);

    auto* p = AddProbe(SceneObject::Create("p"), "p");
    PersistentListener wired;
    wired.target = Ref<Object>(p);
    wired.operation = "Ping";
    event.persistent.push_back(wired);
    Destroy(&p->sceneObject());
    // The step lets the destruction finish, so its own journal entries are dropped by the clear
    // below.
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
    // The event carries no argument, so the stored constant supplies the one SetActive needs.
    wired.argument = Value{false};
    event.persistent.push_back(wired);
    event.Invoke();
    EXPECT_FALSE(popup->activeSelf());
}

} // namespace

namespace {

// A picture-like object and a pointer-event-like record, as events and messages carry them.
struct Blob {
    int width = 0;
};
struct Tap {
    float x = 0, y = 0;
};

class SharedReceiver : public Component {
public:
    std::shared_ptr<Blob> blob;
    // A start value of -1 differs from a default Tap's 0, so an untouched field can be told from
    // one that received a default record.
    Tap tap{-1, -1};
    int calls = 0;

    void TakeBlob(std::shared_ptr<Blob> b) {
        ++calls;
        blob = std::move(b);
    }
    void TakeTap(const Tap& t) {
        ++calls;
        tap = t;
    }
};

} // namespace

// Registration makes the methods callable by name. A shared pointer and a const reference to a
// record both give the Shared argument kind, as the test checks.
ORVALE_REGISTER_TYPE(SharedReceiver, "Tests.SharedReceiver") {
    type.Operation("TakeBlob", &SharedReceiver::TakeBlob).Operation("TakeTap", &SharedReceiver::TakeTap);
}

namespace {

TEST_F(WiredEventTest, SharedObjectsReachWiredListenersAndMessages) {
    auto* o = SceneObject::Create("receiver");
    auto* r = static_cast<SharedReceiver*>(o->AttachComponent(std::make_unique<SharedReceiver>()));
    const TypeInfo* type = TypeRegistry::Get().Of<SharedReceiver>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FindOperation("TakeBlob")->arg, ArgKind::Shared);
    EXPECT_EQ(type->FindOperation("TakeTap")->arg, ArgKind::Shared);

    SCOPED_TRACE("a wired event hands the listener the very object it carries");
    WiredEvent<std::shared_ptr<Blob>> rendered;
    PersistentListener wired;
    wired.target = Ref<Object>(r);
    wired.operation = "TakeBlob";
    rendered.persistent.push_back(wired);
    auto picture = std::make_shared<Blob>(Blob{300});
    rendered.Invoke(picture);
    // Comparing shared pointers compares addresses, so a copied Blob would fail here.
    EXPECT_EQ(r->blob, picture);

    SCOPED_TRACE("a record goes by copy, through a message");
    EXPECT_EQ(o->SendMessage("TakeTap", ToValue(Tap{12.5f, 40})), 1);
    EXPECT_FLOAT_EQ(r->tap.x, 12.5f);
    EXPECT_FLOAT_EQ(r->tap.y, 40);

    SCOPED_TRACE("another type, a plain value or a null object reaches the operation as nothing");
    o->SendMessage("TakeBlob", ToValue(Tap{1, 2}));
    EXPECT_EQ(r->blob, nullptr);
    // Set again so that the null after the next message can only come from that message.
    r->blob = picture;
    o->SendMessage("TakeBlob", Value{int32_t{3}});
    EXPECT_EQ(r->blob, nullptr);
    // A null pointer becomes the empty value, so an operation cannot tell it from no argument at
    // all.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ToValue(std::shared_ptr<Blob>())));
    o->SendMessage("TakeTap", ToValue(picture));
    // A reference cannot be null, so the operation gets a default Tap, and x goes from 12.5 to 0.
    EXPECT_FLOAT_EQ(r->tap.x, 0) << "a record of the wrong type arrives as its default";
    // One call by event and four by message: a mismatched argument still reaches the operation and
    // does not cancel the call.
    EXPECT_EQ(r->calls, 5);
}

} // namespace
