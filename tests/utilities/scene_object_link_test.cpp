/*
 * Checks how scene objects are found by name, switched on and off as a group, and sent messages. A
 * link searches when it is asked and keeps its object until that is destroyed; the activator
 * repeats such searches in game time and gives its current state to each object newly found. Time
 * passes only through stepped frames, so the waits are chosen to outlast the activator's
 * intervals. Messages reach the listener by operation name, and what it receives is collected in
 * one list that the fixture clears.
 */
#include "../engine/core/probe.h"
#include "utilities/events.h"
#include "utilities/scene_object_activator.h"
#include "utilities/scene_object_link.h"
#include "utilities/scene_object_utilities.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Orvale::Utilities;

namespace {

std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class Listener : public Component {
public:
    // Tells apart several listeners that write to the same list, even two on one object.
    std::string tag = "?";
    void Ping() { Heard().push_back(tag + ".Ping"); }
    void Count(int n) { Heard().push_back(tag + ".Count(" + std::to_string(n) + ")"); }
};

} // namespace

// SendMessage finds the methods under these strings, so they have to match the names used in the
// tests below.
ORVALE_REGISTER_TYPE(Listener, "Tests.Utilities.Listener") {
    type.Operation("Ping", &Listener::Ping).Operation("Count", &Listener::Count);
}

namespace {

class LinksTest : public Engine::Testing::RuntimeTest {
public:
    LinksTest() {
        runtime->CreateScene("Links");
        Heard().clear();
    }
    /// Frames for `seconds` of game time.
    void Wait(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// The handler captures this counter's address, so the counter must stay in place and alive for as
// long as the link may still announce something.
struct FoundCounter {
    int count = 0;
    SceneObject* last = nullptr;
    void Listen(SceneObjectLink& link) {
        link.SceneObjectFound.Add([this](SceneObjectLink&, SceneObject* o) {
            ++count;
            last = o;
        });
    }
};

TEST_F(LinksTest, ALinkIsReFoundAfterDestructionAndAnnouncedOnce) {
    SceneObject* first = SceneObject::Create("Robot");
    SceneObjectLink link("Robot");
    FoundCounter found;
    found.Listen(link);
    EXPECT_EQ(link.LinkedSceneObject(), first);
    // The second read returns the kept object without a new search, so the count stays at 1.
    EXPECT_EQ(link.LinkedSceneObject(), first);
    EXPECT_EQ(found.count, 1) << "a found object stays cached";

    Destroy(first);
    // The destruction is given a frame to take effect before the link is asked again.
    Step();
    EXPECT_EQ(link.LinkedSceneObject(), nullptr);
    EXPECT_EQ(found.count, 1) << "nothing found is not announced";
    SceneObject* second = SceneObject::Create("Robot");
    EXPECT_EQ(link.LinkedSceneObject(), second);
    // The conversion gives the same object as the method and announces nothing more: the count is
    // 2 for two finds.
    EXPECT_EQ(static_cast<SceneObject*>(link), second);
    EXPECT_EQ(found.count, 2);
    EXPECT_EQ(found.last, second);
}

TEST_F(LinksTest, LinksSetInSceneDataOrWithoutANameNeverAnnounce) {
    SceneObject* direct = SceneObject::Create("Direct");
    SceneObjectLink set;
    // An object set directly needs no search, and it is the search by name that announces. The
    // nameless link has nothing to search for and yields null.
    set.linkedSceneObject = direct;
    SceneObjectLink nameless;
    FoundCounter found;
    found.Listen(set);
    found.Listen(nameless);
    EXPECT_EQ(set.LinkedSceneObject(), direct);
    EXPECT_EQ(nameless.LinkedSceneObject(), nullptr);
    EXPECT_EQ(found.count, 0);
    EXPECT_EQ(set.GetComponent<Listener>(), nullptr);
    auto* l = direct->AddComponent<Listener>();
    EXPECT_EQ(set.GetComponent<Listener>(), l);
    EXPECT_EQ(set.GetComponentsInChildren<Listener>().size(), 1u);
    EXPECT_TRUE(nameless.GetComponentsInChildren<Listener>().empty());

    std::vector<SceneObjectLink> links{nameless, set};
    EXPECT_TRUE(SceneObjectLink::CollectionContains(&links, direct));
    // The nameless link resolves to null, yet asking for null is still answered with false: a
    // missing object does not count as contained.
    EXPECT_FALSE(SceneObjectLink::CollectionContains(&links, nullptr));
    EXPECT_FALSE(SceneObjectLink::CollectionContains<std::vector<SceneObjectLink>>(nullptr, direct));
}

TEST_F(LinksTest, TheActivatorBringsALateObjectIntoTheGroupsStateWithinOnePass) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* holder = SceneObject::Create("Holder");
    // The holder is inactive while the component is added and filled in, so the activator starts
    // only once its links and default state are set.
    holder->SetActive(false);
    auto* activator = holder->AddComponent<SceneObjectActivator>();
    activator->defaultLinkActivation = true;
    activator->links = {SceneObjectLink("A"), SceneObjectLink("B"), SceneObjectLink("Late")};
    holder->SetActive(true);
    // Found by name during creation: given the group's state then (false) at once.
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // Only now does the default state apply: A and B were switched off at creation and come on
    // with this frame.
    Step();
    EXPECT_TRUE(a->activeSelf()) << "the default state before the first frame";
    EXPECT_TRUE(b->activeSelf());

    activator->DeactivateObjects();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    SceneObject* late = SceneObject::Create("Late");
    // The late object keeps its own state until a search pass finds it. The wait of 0.8 s is 48
    // frames, just over the 0.75 s that the running pass can take.
    EXPECT_TRUE(late->activeSelf());
    // The pass that met "Late" missing ends 0.25 s + 0.5 s after creation; the next one finds it.
    Wait(0.8f);
    EXPECT_FALSE(late->activeSelf()) << "found by the search and given the group's state";

    activator->ActivateObjects();
    // Once found, the late object follows the group at once, without waiting for another pass.
    EXPECT_TRUE(late->activeSelf());
    EXPECT_TRUE(activator->LinksActive());
}

TEST_F(LinksTest, AResolvedGroupIsCheckedEveryTwoSecondsAndLeftAlone) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* holder = SceneObject::Create("Holder");
    holder->SetActive(false);
    auto* activator = holder->AddComponent<SceneObjectActivator>();
    // No default activation is set here, and the group starts switched off.
    activator->links = {SceneObjectLink("A")};
    holder->SetActive(true);
    Step();
    EXPECT_FALSE(a->activeSelf());
    // Someone else shows it: the activator does not fight back, since nothing was found anew.
    a->SetActive(true);
    // Five seconds cover at least two of the checks made every two seconds.
    Wait(5);
    EXPECT_TRUE(a->activeSelf());
    // Destroyed and made again under the same name: re-found and given the group's state.
    Destroy(a);
    Step();
    SceneObject* again = SceneObject::Create("A");
    // Longer than one interval of two seconds, so a check falls into it wherever the interval
    // stood when the object was made.
    Wait(2.5f);
    EXPECT_FALSE(again->activeSelf());
}

TEST_F(LinksTest, SceneObjectUtilitiesPassOverMissingTargets) {
    SceneObject* a = SceneObject::Create("A");
    a->AddComponent<Listener>()->tag = "a1";
    // Both listeners on one object receive a message, in the order in which they were added.
    a->AddComponent<Listener>()->tag = "a2";
    SceneObject* gone = SceneObject::Create("Gone");
    gone->AddComponent<Listener>()->tag = "gone";
    SceneObject* quiet = SceneObject::Create("Quiet");
    // The object to be destroyed stands first, so the later entries show that a dead reference
    // does not end the loop.
    std::vector<Ref<SceneObject>> list{Ref<SceneObject>(gone), Ref<SceneObject>(a), Ref<SceneObject>(quiet)};
    Destroy(gone);
    Step();

    SceneObjectUtilities::SendMessage(&list, "Count", Value{int32_t{4}}, SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"a1.Count(4)", "a2.Count(4)"}));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no receiver"), 0);
    SceneObjectUtilities::SendMessage(&list, "Ping", SendMessageOptions::RequireReceiver);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no receiver"), 1) << "only the object without a receiver";
    SceneObjectUtilities::SendMessage(static_cast<const std::vector<Ref<SceneObject>>*>(nullptr), "Ping",
                                      SendMessageOptions::RequireReceiver);

    SceneObjectUtilities::SetSceneObjectsActive(&list, false);
    EXPECT_FALSE(SceneObjectUtilities::IsSceneObjectActive(a));
    EXPECT_FALSE(SceneObjectUtilities::IsSceneObjectActive(static_cast<SceneObject*>(nullptr)));
    auto* l = a->GetComponent<Listener>();
    // Given a component, the utility switches the object that owns it.
    SceneObjectUtilities::SetSceneObjectActive(l, true);
    EXPECT_TRUE(SceneObjectUtilities::IsSceneObjectActive(l));
    std::vector<Listener*> listeners{l, nullptr};
    // This changes the component's own enabled flag, not its object's active state. The null entry
    // is passed over.
    SceneObjectUtilities::SetBehavioursEnabled(&listeners, false);
    EXPECT_FALSE(l->enabled());
}

TEST_F(LinksTest, EventsNotifyOnlyWithSubscribersAndWhenNeeded) {
    Event<int, std::string> two;
    Events::Notify(two, 1, std::string("x")); // no subscriber: nothing happens
    int calls = 0;
    two.Add([&](int n, std::string s) { calls += n + static_cast<int>(s.size()); });
    Events::Notify(two, 2, std::string("ab"));
    // The handler adds the number and the length of the text: 2 + 2 = 4. The earlier call had no
    // subscriber and added nothing.
    EXPECT_EQ(calls, 4);
    Event<> none;
    none.Add([&] { ++calls; });
    Events::NotifyIfNeeded(false, none);
    EXPECT_EQ(calls, 4);
    Events::NotifyIfNeeded(true, none);
    EXPECT_EQ(calls, 5);
    Events::Notify(false, two, 1, std::string());
    EXPECT_EQ(calls, 5);
    // Adds 1 for the number and 0 for the empty text, which takes the sum from 5 to 6.
    Events::Notify(true, two, 1, std::string());
    EXPECT_EQ(calls, 6);
    Event<> copy = none;
    EXPECT_FALSE(copy.HasSubscribers()) << "a copy starts without subscribers";
}

} // namespace
