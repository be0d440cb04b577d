// The runtime keeps its list of active components between structure changes: every change of
// which components are active, or of their order, must show in the next walk.
#include "probe.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Visited turns the walk into a list of probe tags in visiting order, which the cases compare with
// the list they expect. Components of other types are left out.
class ActiveComponentsTest : public RuntimeTest {
public:
    std::vector<std::string> Visited() const {
        std::vector<std::string> tags;
        runtime->VisitActiveComponents([&](Component& c) {
            if (auto* p = dynamic_cast<Probe*>(&c))
                tags.push_back(p->tag);
        });
        return tags;
    }
};

TEST_F(ActiveComponentsTest, EveryStructureChangeShowsInTheNextWalk) {
    struct World {
        SceneObject* a;
        SceneObject* b;
        SceneObject* c;
        Probe* bProbe;
    };
    struct Case {
        const char* change;
        // The fixture is passed in so that a case can run a frame, which a deferred destruction
        // needs before it shows.
        std::function<void(ActiveComponentsTest&, World&)> act;
        std::vector<std::string> expected;
    };
    // The starting order is a, c, b. Deactivating A removes a and its child c and leaves b, while
    // disabling a probe changes nothing because the walk goes by active objects.
    const Case cases[] = {
        {"nothing changes: the kept list", [](ActiveComponentsTest&, World&) {}, {"a", "c", "b"}},
        {"an object deactivated", [](ActiveComponentsTest&, World& w) { w.b->SetActive(false); }, {"a", "c"}},
        {"a parent deactivated hides its child",
         [](ActiveComponentsTest&, World& w) { w.a->SetActive(false); },
         {"b"}},
        {"a component added",
         [](ActiveComponentsTest&, World& w) { AddProbe(w.b, "b2"); },
         {"a", "c", "b", "b2"}},
        {"a component disabled stays in the walk (the walkers check enabled)",
         [](ActiveComponentsTest&, World& w) { w.bProbe->SetEnabled(false); },
         {"a", "c", "b"}},
        {"a component destroyed, after the frame",
         [](ActiveComponentsTest& t, World& w) {
             Destroy(w.bProbe);
             t.Step();
         },
         {"a", "c"}},
        {"an object destroyed, after the frame",
         [](ActiveComponentsTest& t, World& w) {
             Destroy(w.a);
             t.Step();
         },
         {"b"}},
        {"siblings reordered",
         [](ActiveComponentsTest&, World& w) { w.b->transform.SetSiblingIndex(0); },
         {"b", "a", "c"}},
        {"a child moved to another parent",
         [](ActiveComponentsTest&, World& w) { w.c->transform.SetParent(&w.b->transform); },
         {"a", "b", "c"}},
        {"an object created",
         [](ActiveComponentsTest&, World&) { AddProbe(SceneObject::Create("d"), "d"); },
         {"a", "c", "b", "d"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        // A fresh runtime per case keeps one change from leaking into the next. It is made current
        // before any object is created, since Create is given no runtime.
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        World w{};
        w.a = SceneObject::Create("A");
        AddProbe(w.a, "a");
        w.c = SceneObject::Create("C");
        w.c->transform.SetParent(&w.a->transform);
        AddProbe(w.c, "c");
        w.b = SceneObject::Create("B");
        w.bProbe = AddProbe(w.b, "b");
        Step();
        // Hierarchy order: A, its child C, then B.
        ASSERT_EQ(Visited(), (std::vector<std::string>{"a", "c", "b"}));
        // The walk just asserted has already filled the kept list, so a change that fails to renew
        // it would show the old order below.
        k.act(*this, w);
        EXPECT_EQ(Visited(), k.expected);
    }
}

TEST_F(ActiveComponentsTest, VersionsDifferAcrossRuntimesAndMoveWithChanges) {
    const uint64_t first = runtime->structureVersion();
    // Two live runtimes must not share a version, or a list kept for one could pass as up to date
    // for the other.
    Runtime other;
    EXPECT_NE(other.structureVersion(), first);
    // The first frame may still move the version, so the settled value is read after it.
    Step();
    const uint64_t settled = runtime->structureVersion();
    Step();
    EXPECT_EQ(runtime->structureVersion(), settled) << "frames that change nothing keep the version";
    // Create names no runtime, so this also shows that constructing other did not replace the
    // current one.
    SceneObject::Create("x");
    EXPECT_NE(runtime->structureVersion(), settled);
}

} // namespace
