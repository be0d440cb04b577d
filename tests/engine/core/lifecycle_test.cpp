/*
 * Checks the order of component steps (create, enable, start, disable, destroy) through a shared
 * journal that the probes write to. A test acts on scene objects, runs frames with Step where an
 * effect is deferred, then compares TakeSteps with the expected list. TakeSteps empties the
 * journal and leaves out the per-frame entries, which are read from Journal directly. Switching
 * objects or components on and off acts at once, while start, destruction and asynchronous loads
 * wait for a frame. Cloning, templates, scene changes, lookups and messages are tested on the same
 * basis.
 */
#include "probe.h"

#include "engine/core/resources.h"

using namespace Engine;
using namespace Engine::Testing;

// Makes the probe's members reachable by name. Callers pass "Ping" and "Count" as plain strings,
// so renaming an operation here breaks them at run time, not at compile time.
ORVALE_REGISTER_TYPE(Probe, "Tests.Probe") {
    type.Field("tag", &Probe::tag)
        .Field("other", &Probe::other)
        .Operation("Ping", &Probe::Ping)
        .Operation("Count", &Probe::Count);
}

namespace {

using Steps = std::vector<std::string>;

class LifecycleTest : public RuntimeTest {};

TEST_F(LifecycleTest, SequencesOfLifecycleSteps) {
    struct Case {
        const char* behaviour;
        std::function<void(LifecycleTest&)> act;
        Steps expected;
    };
    const Case cases[] = {
        {"adding to an active object creates and enables at once, starts before the first frame",
         [](LifecycleTest& t) {
             auto* o = SceneObject::Create("a");
             AddProbe(o, "a");
             t.Step();
         },
         {"a.create", "a.enable", "a.start"}},
        {"adding to an inactive object defers creation to its first activation",
         [](LifecycleTest& t) {
             auto* o = SceneObject::Create("a");
             // Switched off before the probe is added, since adding to an active object would
             // create the probe at once.
             o->SetActive(false);
             AddProbe(o, "a");
             t.Step();
             // The marker splits the journal: anything the probe did while inactive would appear
             // before it.
             Journal().push_back("--activate");
             o->SetActive(true);
             t.Step();
         },
         {"--activate", "a.create", "a.enable", "a.start"}},
        {"a disabled component is created but neither enabled nor started",
         [](LifecycleTest& t) {
             auto* o = SceneObject::Create("a");
             o->SetActive(false);
             // Disabled while the object is inactive, hence before creation; on an active object
             // a.enable would already have run.
             AddProbe(o, "a")->SetEnabled(false);
             o->SetActive(true);
             t.Step(2);
         },
         {"a.create"}},
        {"disable then enable runs the steps once each; start stays once",
         [](LifecycleTest& t) {
             auto* p = AddProbe(SceneObject::Create("a"), "a");
             t.Step();
             p->SetEnabled(false);
             p->SetEnabled(false);
             p->SetEnabled(true);
             t.Step();
         },
         {"a.create", "a.enable", "a.start", "a.disable", "a.enable"}},
        {"deactivating a parent disables children first; reactivating enables parent first",
         [](LifecycleTest& t) {
             auto* parent = SceneObject::Create("p");
             auto* child = SceneObject::Create("c");
             child->transform.SetParent(&parent->transform);
             AddProbe(parent, "p");
             AddProbe(child, "c");
             t.Step();
             TakeSteps();
             // No Step follows, so all four expected steps must run inside these two calls.
             parent->SetActive(false);
             parent->SetActive(true);
         },
         {"c.disable", "p.disable", "p.enable", "c.enable"}},
        {"destroy happens at the end of the frame, children first",
         [](LifecycleTest& t) {
             auto* parent = SceneObject::Create("p");
             auto* child = SceneObject::Create("c");
             child->transform.SetParent(&parent->transform);
             AddProbe(parent, "p");
             AddProbe(child, "c");
             t.Step();
             TakeSteps();
             // This only marks the object, so the marker pushed next comes first in the list. At
             // the end of the frame the whole subtree is disabled before any of it is destroyed.
             Destroy(parent);
             Journal().push_back("--still here");
             t.Step();
         },
         {"--still here", "c.disable", "p.disable", "c.destroy", "p.destroy"}},
        {"a component that was never created gets no destroy step",
         [](LifecycleTest& t) {
             auto* o = SceneObject::Create("a");
             o->SetActive(false);
             AddProbe(o, "a");
             Destroy(o);
             t.Step();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Journal().clear();
        c.act(*this);
        EXPECT_EQ(TakeSteps(), c.expected);
        // Each case starts from an empty scene.
        runtime.reset();
        // The old runtime was reset first; assigning alone would build the new one while the old
        // was still alive.
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        Journal().clear();
    }
}

TEST_F(LifecycleTest, DestroyedHandlesReadAbsentOnlyAfterTheFrame) {
    auto* o = SceneObject::Create("a");
    auto* p = AddProbe(o, "a");
    Ref<SceneObject> objectRef(o);
    Ref<Probe> probeRef(p);
    Destroy(o);
    // Marked objects stay usable until the frame ends, so code running later in the same frame can
    // still follow its references.
    EXPECT_TRUE(objectRef);
    EXPECT_TRUE(probeRef);
    EXPECT_TRUE(o->IsDestroyPending());
    Step();
    // From here o and p dangle; only the references and the lookup by name may be used.
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(objectRef.IsNull()); // it pointed somewhere once
    EXPECT_EQ(runtime->FindObject("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto* o = SceneObject::Create("a");
    auto* p = AddProbe(o, "a");
    Ref<Probe> ref(p);
    Step();
    Destroy(p);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(runtime->FindObject("a"), o);
}

TEST_F(LifecycleTest, EveryFrameRunsInHierarchyOrderOnlyWhileRunning) {
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    auto* a1 = SceneObject::Create("a1");
    a1->transform.SetParent(&a->transform);
    // Probes are added in the order b, a, a1, which differs from the hierarchy order a, a1, b, so
    // the expected list cannot come from the order of adding.
    AddProbe(b, "b");
    AddProbe(a, "a");
    AddProbe(a1, "a1");
    Step();
    Journal().clear();
    Step();
    EXPECT_EQ(Journal(), (Steps{"a.frame", "a1.frame", "b.frame"}));
    b->transform.SetAsFirstSibling();
    a->SetActive(false);
    Journal().clear();
    Step();
    EXPECT_EQ(Journal(), (Steps{"b.frame"}));
}

TEST_F(LifecycleTest, CloneRemapsInternalReferencesAndRunsItsSteps) {
    auto* original = SceneObject::Create("hero");
    auto* child = SceneObject::Create("hand");
    child->transform.SetParent(&original->transform);
    auto* outside = SceneObject::Create("outside");
    auto* p = AddProbe(original, "orig");
    // This reference points inside the tree to be cloned, while q's points outside it: the two
    // cases a clone must tell apart.
    p->other = Ref<SceneObject>(child);
    auto* q = AddProbe(child, "orig-child");
    q->other = Ref<SceneObject>(outside);
    Step();
    TakeSteps();

    SceneObject* clone = Instantiate(*original);
    ASSERT_NE(clone, nullptr);
    auto* cp = clone->GetComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    ASSERT_EQ(clone->children().size(), 1u);
    SceneObject* clonedChild = clone->children()[0].get();
    EXPECT_EQ(cp->other.Get(), clonedChild);                             // inside: remapped
    EXPECT_EQ(clonedChild->GetComponent<Probe>()->other.Get(), outside); // outside: kept
    EXPECT_NE(cp, p);
    // The clones carry the copied tags, hence the names. The parent is created and enabled before
    // its child, and no start appears because no frame has run.
    EXPECT_EQ(TakeSteps(), (Steps{"orig.create", "orig.enable", "orig-child.create", "orig-child.enable"}));
}

TEST_F(LifecycleTest, TemplatesNeverRunAndCloneActive) {
    // Built directly rather than with SceneObject::Create, then handed over to the template, which
    // owns it. The two frames that follow must leave it untouched.
    auto root = std::make_unique<SceneObject>("T");
    auto* probe = root->AddComponent<Probe>();
    probe->tag = "t";
    Template tmpl(std::move(root), "Prefabs/T");
    Step(2);
    EXPECT_TRUE(TakeSteps().empty());
    SceneObject* clone = Instantiate(tmpl.root());
    EXPECT_TRUE(clone->activeInHierarchy());
    Step();
    EXPECT_EQ(TakeSteps(), (Steps{"t.create", "t.enable", "t.start"}));
}

TEST_F(LifecycleTest, SurvivorsOutliveASingleModeSceneLoad) {
    Scene* first = runtime->CreateScene("First");
    runtime->SetActiveScene(first);
    auto* keeper = SceneObject::Create("keeper");
    AddProbe(keeper, "k");
    keeper->SurviveSceneChanges();
    auto* goner = SceneObject::Create("goner");
    AddProbe(goner, "g");
    runtime->SetSceneProvider(
        [](std::string_view name, std::string&) { return std::make_unique<Scene>(std::string(name)); });
    Step();
    TakeSteps();
    // Asked for during a frame, the load completes at the end of the next one.
    std::shared_ptr<SceneLoadOperation> op;
    int hook = runtime->AddHook(FramePhase::Input, [&] {
        // The guard keeps it to one request if the hook runs again. The hook holds op by
        // reference, so it has to be removed before op goes out of scope.
        if (!op)
            op = runtime->LoadSceneAsync("Second", SceneLoadMode::Single);
    });
    Step();
    runtime->RemoveHook(hook);
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->scene);
    EXPECT_EQ(runtime->activeScene()->name(), "Second");
    // The keeper adds no entries: it is carried over without being disabled and enabled again,
    // even though its old scene is closed.
    EXPECT_EQ(TakeSteps(), (Steps{"g.disable", "g.destroy"}));
    EXPECT_EQ(runtime->FindObject("keeper"), keeper);
    EXPECT_EQ(runtime->GetSceneByName("First"), nullptr);
}

TEST_F(LifecycleTest, ManyRootsDestroyedInOneFrameLeaveTheOthersInOrder) {
    // The roots go together after the frame's destructions (one erase each was quadratic).
    Scene* scene = runtime->activeScene();
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 10; ++i) {
        roots.push_back(SceneObject::Create("r" + std::to_string(i)));
        AddProbe(roots.back(), "r" + std::to_string(i));
    }
    Step();
    TakeSteps();
    // The choice covers the first, the last and two adjacent roots, places where removal from a
    // list can easily skip or misplace an entry.
    for (int i : {0, 3, 4, 9})
        Destroy(roots[i]);
    Step();
    // Separate roots are finished one by one, unlike a parent and child, whose disables both come
    // before the destroys.
    EXPECT_EQ(TakeSteps(), (Steps{"r0.disable", "r0.destroy", "r3.disable", "r3.destroy", "r4.disable",
                                  "r4.destroy", "r9.disable", "r9.destroy"}));
    std::vector<std::string> left;
    for (const auto& r : scene->roots())
        left.push_back(r->name);
    EXPECT_EQ(left, (std::vector<std::string>{"r1", "r2", "r5", "r6", "r7", "r8"}));
    EXPECT_EQ(runtime->FindObject("r5"), roots[5]);
}

TEST_F(LifecycleTest, ClosingASceneOfManyRootsDestroysEachInOrder) {
    Scene* scene = runtime->CreateScene("Many");
    for (int i = 0; i < 5; ++i)
        AddProbe(SceneObject::Create("m" + std::to_string(i), scene), "m" + std::to_string(i));
    Step();
    TakeSteps();
    // Closing acts at once rather than at the end of a frame, so the steps are checked without
    // another Step.
    runtime->CloseScene(scene);
    EXPECT_EQ(TakeSteps(), (Steps{"m0.disable", "m0.destroy", "m1.disable", "m1.destroy", "m2.disable",
                                  "m2.destroy", "m3.disable", "m3.destroy", "m4.disable", "m4.destroy"}));
    EXPECT_EQ(runtime->GetSceneByName("Many"), nullptr);
}

TEST_F(LifecycleTest, FailedSceneLoadEndsTheOperationAndLogs) {
    auto op = runtime->LoadSceneAsync("Nowhere", SceneLoadMode::Single);
    Step(2);
    // isDone says only that the operation ended; a caller has to test scene to learn whether it
    // worked.
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->scene);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Nowhere"), 1);
}

TEST_F(LifecycleTest, LookupsSeeOnlyActiveObjects) {
    auto* a = SceneObject::Create("twin");
    auto* b = SceneObject::Create("twin");
    AddProbe(a, "a");
    AddProbe(b, "b");
    // Of two active objects with the same name the earlier one is found; once that is inactive,
    // the lookup gives the other.
    EXPECT_EQ(runtime->FindObject("twin"), a);
    EXPECT_EQ(runtime->FindComponents<Probe>().size(), 2u);
    a->SetActive(false);
    EXPECT_EQ(runtime->FindObject("twin"), b);
    EXPECT_EQ(runtime->FindComponents<Probe>().size(), 1u);
    auto* inactiveChild = SceneObject::Create("c");
    inactiveChild->transform.SetParent(&b->transform);
    AddProbe(inactiveChild, "c");
    inactiveChild->SetActive(false);
    // The search includes b itself, so the counts are 1 without the inactive child and 2 with it.
    EXPECT_EQ(b->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(b->GetComponentsInChildren<Probe>(true).size(), 2u);
}

TEST_F(LifecycleTest, SendMessageReachesEveryComponentWithTheOperation) {
    auto* o = SceneObject::Create("o");
    AddProbe(o, "x");
    AddProbe(o, "y");
    // The result counts the components that ran the operation, so two probes on one object give 2.
    EXPECT_EQ(o->SendMessage("Count", Value{int32_t{3}}), 2);
    EXPECT_EQ(o->SendMessage("Nope"), 0);
    EXPECT_EQ(TakeSteps(),
              (Steps{"x.create", "x.enable", "y.create", "y.enable", "x.Count(3)", "y.Count(3)"}));
}

TEST_F(LifecycleTest, AMessageThatRequiresAReceiverLogsWhenNobodyTakesIt) {
    auto* o = SceneObject::Create("quiet");
    AddProbe(o, "x");
    Log::ClearCapture();
    struct Case {
        const char* operation;
        SendMessageOptions options;
        int reached;
        int errors;
    };
    const Case cases[] = {
        {"Count", SendMessageOptions::RequireReceiver, 1, 0},
        {"Nope", SendMessageOptions::RequireReceiver, 0, 1},
        {"Nope", SendMessageOptions::DontRequireReceiver, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The capture accumulates, so it is emptied for each row to make the count belong to that
        // call alone.
        Log::ClearCapture();
        EXPECT_EQ(o->SendMessage(c.operation, Value{int32_t{1}}, c.options), c.reached);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "has no receiver"), c.errors);
    }
    EXPECT_EQ(static_cast<int>(SendMessageOptions::RequireReceiver), 0);
    EXPECT_EQ(static_cast<int>(SendMessageOptions::DontRequireReceiver), 1);
}

TEST_F(LifecycleTest, FocusReachesRunningComponents) {
    auto* o = SceneObject::Create("o");
    AddProbe(o, "on");
    // Both probes sit on one active object, so only the enabled flag decides which of them hears
    // about focus.
    AddProbe(o, "off")->SetEnabled(false);
    TakeSteps();
    runtime->SetFocus(false);
    runtime->SetFocus(true);
    EXPECT_EQ(TakeSteps(), (Steps{"on.blur", "on.focus"}));
}

TEST_F(LifecycleTest, ReparentingUnderItsOwnChildIsRefused) {
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    b->transform.SetParent(&a->transform);
    // Accepting this would close a loop, a under b under a, and a walk down the tree would never
    // end. The refused call leaves both links as they were and logs one error.
    a->transform.SetParent(&b->transform);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "descendant"), 1);
}

} // namespace
