// The line wrapper over a polyline element: the structure after appends, removals and clears,
// flat indices, rebuild requests, and a line whose element is missing.

#include "drawing/line/line_wrapper.h"

#include "tests/engine/core/probe.h"

#include <vector>

using namespace Engine;
using namespace Engine::Testing;

namespace {

using Points = std::vector<Vec2>;
using Structure = std::vector<Points>;

// Builds one line object whose polyline starts with a single empty, styled point list. The tests
// drive the wrapper and then look straight at the polyline's lists, so they check the stored
// structure and not only what the wrapper reports.
class LineWrapperTest : public RuntimeTest {
public:
    LineWrapperTest() {
        auto* o = SceneObject::Create("line");
        style = SceneObject::Create("style");
        polyline = o->AddComponent<UIPolyline>();
        // The first list is the style source: the lists added by later appends must carry these
        // same values, which ExpectStyleEverywhere compares.
        UIPointList first;
        first.generatorData = Ref<Object>(style);
        first.cornerRounding = Ref<Object>(style);
        first.maxAngle = 30;
        first.roundingDistance = 2;
        first.showHandles = true;
        polyline->points = {first};
        wrapper = o->AddComponent<LineWrapper>();
        // `line` is not assigned here, so the polyline has to be on the object already when the
        // wrapper looks for it.
        wrapper->Reset();
    }

    // Copies the positions only. Style is left out, so a structure comparison says nothing about
    // it and ExpectStyleEverywhere has to be called as well.
    Structure Lists() const {
        Structure out;
        for (const UIPointList& list : polyline->points)
            out.push_back(list.positions);
        return out;
    }
    // Uses the mesh version as a rebuild counter. Its starting value is not fixed, so the tests
    // compare it with a value taken beforehand.
    uint64_t Rebuilds() const { return polyline->meshVersion(); }

    /// Every point list has the first one's style.
    void ExpectStyleEverywhere() const {
        for (const UIPointList& list : polyline->points) {
            EXPECT_EQ(list.maxAngle, 30);
            EXPECT_EQ(list.roundingDistance, 2);
            EXPECT_TRUE(list.showHandles);
            // Compared by pointer: added lists share the first list's style objects and do not get
            // copies of them.
            EXPECT_EQ(list.generatorData.Get(), style);
            EXPECT_EQ(list.cornerRounding.Get(), style);
        }
    }

    SceneObject* style = nullptr;
    UIPolyline* polyline = nullptr;
    LineWrapper* wrapper = nullptr;
};

// Distinct and none at (0, 0), which GetPoint returns for a bad index. `q` is not part of any
// drawn path, so finding it where it was not set means that something was left over.
const Vec2 p0{1, 1}, p1{2, 4}, p2{5, 3}, p3{0, 7}, q{9, 9};

// The first point fills the existing list. Each later append completes the last list as a segment
// and opens a new list holding the same point, so inner points are stored twice.
TEST_F(LineWrapperTest, StructureAfterClearAndAppends) {
    struct Case {
        const char* behaviour;
        Points appended;
        Structure expected;
        int count;
    };
    const Case cases[] = {
        {"no point: one empty list", {}, {{}}, 0},
        {"one point fills the first list", {p0}, {{p0}}, 1},
        {"two points: a segment and the lone newest point", {p0, p1}, {{p0, p1}, {p1}}, 3},
        {"three points: two segments and the lone newest point", {p0, p1, p2}, {{p0, p1}, {p1, p2}, {p2}}, 5},
        {"four points", {p0, p1, p2, p3}, {{p0, p1}, {p1, p2}, {p2, p3}, {p3}}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        wrapper->AppendPoints(std::vector<Vec2>{q, q, q}, false); // something to clear away
        wrapper->Clear(false);
        for (Vec2 p : c.appended)
            wrapper->AppendPoint(p, false);
        EXPECT_EQ(Lists(), c.expected);
        EXPECT_EQ(wrapper->Count(), c.count);
        if (!c.appended.empty()) {
            // n points make n - 1 two-point lists and one single-point list, so 2 * (n - 1) + 1 =
            // 2n - 1: four points give 7. The rule does not hold for an empty line, where it would
            // give -1.
            EXPECT_EQ(wrapper->Count(), 2 * static_cast<int>(c.appended.size()) - 1);
            EXPECT_EQ(wrapper->GetPoint(wrapper->Count() - 1), c.appended.back()) << "the newest point";
        }
        ExpectStyleEverywhere();
    }
}

TEST_F(LineWrapperTest, RemoveLastPointUndoesOneAppendExactly) {
    const Points path{p0, p1, p2, p3};
    // Entry k is the structure with k points, so entry 0 is the untouched line.
    std::vector<Structure> after; // the structure after 0, 1, … appends
    after.push_back(Lists());
    for (Vec2 p : path) {
        wrapper->AppendPoint(p, false);
        after.push_back(Lists());
    }
    for (size_t n = path.size(); n > 0; --n) {
        SCOPED_TRACE(n);
        wrapper->RemoveLastPoint(false);
        // Removing from n points must give the snapshot for n - 1. With two points, {p0, p1}, {p1}
        // goes back to {p0}: the lone list goes and the segment before it loses its end.
        EXPECT_EQ(Lists(), after[n - 1]);
        ExpectStyleEverywhere();
    }
}

TEST_F(LineWrapperTest, ACleanLine) {
    EXPECT_EQ(wrapper->Count(), 0);
    // An empty line answers (0, 0), which could also be a real point, so callers need Count to
    // tell them apart.
    EXPECT_EQ(wrapper->GetPoint(0), Vec2(0, 0));
    const uint64_t before = Rebuilds();
    wrapper->RemoveLastPoint(true);
    EXPECT_EQ(Lists(), (Structure{{}}));
    EXPECT_EQ(Rebuilds(), before) << "nothing to remove: no rebuild even when asked";
    wrapper->AppendPoint(p0, true);
    EXPECT_EQ(polyline->points.size(), 1u) << "the existing list is filled, none is added";
    EXPECT_EQ(Rebuilds(), before + 1);
    wrapper->RemoveLastPoint(true);
    // The last list is emptied, not removed, so a line with no points still has one list to append
    // to.
    EXPECT_EQ(Lists(), (Structure{{}}));
}

// The flat index runs through the lists in order. Here {p0, p1} takes indices 0 and 1 and {p1}
// takes index 2, so p1 can be reached twice.
TEST_F(LineWrapperTest, FlatIndicesOnATwoPointLine) {
    wrapper->AppendPoints(std::vector<Vec2>{p0, p1}, false);
    struct Case {
        int index;
        Vec2 expected;
    };
    // Index 3 is the first one past the end. It gives (0, 0), as do a negative index and one far
    // beyond the end.
    const Case cases[] = {{0, p0}, {1, p1}, {2, p1}, {3, {0, 0}}, {-1, {0, 0}}, {100, {0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(wrapper->GetPoint(c.index), c.expected) << c.index;

    // Index 1 is the end of the first segment; the lone copy at index 2 keeps p1.
    wrapper->SetPoint(1, q, false);
    EXPECT_EQ(Lists(), (Structure{{p0, q}, {p1}}));
    EXPECT_EQ(wrapper->GetPoint(2), p1);

    const uint64_t before = Rebuilds();
    wrapper->SetPoint(wrapper->Count(), {7, 7}, true);
    EXPECT_EQ(Lists(), (Structure{{p0, q}, {p1}})) << "past the end nothing is written";
    EXPECT_EQ(Rebuilds(), before + 1) << "but the rebuild is still done";
    // A valid write without the flag: the point changes but the rebuild count stays where it was.
    wrapper->SetPoint(0, q, false);
    EXPECT_EQ(Rebuilds(), before + 1);
}

TEST_F(LineWrapperTest, RebuildRequests) {
    struct Case {
        const char* behaviour;
        std::function<void(LineWrapper&)> act;
        uint64_t rebuilds;
    };
    const Case cases[] = {
        {"AppendPoints with an empty sequence rebuilds once when asked",
         [](LineWrapper& w) { w.AppendPoints({}, true); }, 1},
        {"AppendPoints with three points rebuilds once, not three times",
         [](LineWrapper& w) {
             w.AppendPoints(std::vector<Vec2>{p0, p1, p2}, true);
         },
         1},
        {"AppendPoints without the flag does not rebuild",
         [](LineWrapper& w) {
             w.AppendPoints(std::vector<Vec2>{p0, p1}, false);
         },
         0},
        {"AppendPoint with the flag", [](LineWrapper& w) { w.AppendPoint(p0, true); }, 1},
        {"Clear with the flag", [](LineWrapper& w) { w.Clear(true); }, 1},
        {"Clear without it", [](LineWrapper& w) { w.Clear(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Each case starts from an empty line, and clearing without a rebuild before the count is
        // taken keeps the previous case out of the difference.
        wrapper->Clear(false);
        const uint64_t before = Rebuilds();
        c.act(*wrapper);
        EXPECT_EQ(Rebuilds() - before, c.rebuilds);
    }
    wrapper->Clear(false);
    wrapper->AppendPoints(std::vector<Vec2>{p0, p1}, true);
    // The lists are {p0, p1} and {p1}, so the lone newest point gets a run of its own too.
    ASSERT_EQ(polyline->builtRuns().size(), 2u) << "the rebuilt geometry has a run per point list";
}

TEST_F(LineWrapperTest, ALineFromSceneDataWithSeveralPointsInItsFirstList) {
    // Scene data may hold more than the two points per list that the wrapper itself produces.
    polyline->points.front().positions = {p0, p1, p2};
    wrapper->AppendPoint(p3, false);
    // The append treats the long list as any last list: p3 goes onto its end and also into a new
    // list.
    EXPECT_EQ(Lists(), (Structure{{p0, p1, p2, p3}, {p3}}));
    wrapper->RemoveLastPoint(false);
    // Removal drops the lone {p3} and also the copy of p3 at the end of the list before it, which
    // restores the original three points.
    EXPECT_EQ(Lists(), (Structure{{p0, p1, p2}}));
    wrapper->RemoveLastPoint(false);
    // With a single list left there is no lone copy to drop, so only the list's last point goes.
    EXPECT_EQ(Lists(), (Structure{{p0, p1}})) << "shortened by one";
}

TEST_F(LineWrapperTest, ClearKeepsTheFirstListAndItsStyle) {
    wrapper->AppendPoints(std::vector<Vec2>{p0, p1, p2}, false);
    wrapper->Clear(false);
    // The first list has to stay because it holds the style for later lists. Without any list the
    // wrapper can only log an error and skip the work.
    ASSERT_EQ(polyline->points.size(), 1u);
    EXPECT_TRUE(polyline->points.front().positions.empty());
    ExpectStyleEverywhere();
}

TEST_F(LineWrapperTest, ClonePointListIsShallow) {
    UIPointList& first = polyline->points.front();
    first.positions = {p0, p1};
    UIPointList clone = LineWrapper::ClonePointList(first);
    EXPECT_EQ(clone.positions, first.positions);
    // The positions are equal in value, while the two style references still lead to the same
    // object as in the original.
    EXPECT_EQ(clone.generatorData.Get(), style);
    EXPECT_EQ(clone.cornerRounding.Get(), style);
    EXPECT_EQ(clone.maxAngle, 30);
    EXPECT_EQ(clone.roundingDistance, 2);
    EXPECT_TRUE(clone.showHandles);
}

TEST_F(LineWrapperTest, AMissingElementOrPointListIsLoggedOnceAndSkipped) {
    struct Case {
        const char* behaviour;
        bool removeElement; // else the element stays with no point list
        const char* message;
    };
    const Case cases[] = {
        {"no polyline element", true, "LineWrapper: there is no polyline element"},
        {"an element without point lists", false, "LineWrapper: the polyline element has no point list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Log::ClearCapture();
        // A new object for each case, so logging once starts afresh and does not depend on the
        // case before.
        auto* o = SceneObject::Create("bare");
        auto* element = o->AddComponent<UIPolyline>();
        auto* w = o->AddComponent<LineWrapper>();
        // Bound by hand, as the broken states are set up directly. `element` stays at hand even
        // when `line` is null, so the test can still check that nothing was written to it.
        w->line = element;
        if (c.removeElement)
            w->line = nullptr;
        w->AppendPoint(p0, true);
        w->RemoveLastPoint(true);
        w->SetPoint(0, p0, true);
        w->Clear(true);
        EXPECT_EQ(w->Count(), 0);
        EXPECT_EQ(w->GetPoint(0), Vec2(0, 0));
        EXPECT_TRUE(element->points.empty());
        // Six calls came before this, four of them changing the line and two reading it, and
        // together they may log only one message.
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.message), 1);
    }
    wrapper->AppendPoint(p0, false);
    // A negative index on a healthy line writes nothing and is logged, unlike one past the end,
    // which the index test above shows to be skipped.
    wrapper->SetPoint(-1, q, false);
    EXPECT_EQ(Lists(), (Structure{{p0}}));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "negative index"), 1);
}

TEST_F(LineWrapperTest, RegisteredForSceneData) {
    // Looked up by name, so renaming the class, its field or one of these operations without
    // updating the registration fails here.
    const TypeInfo* type = TypeRegistry::Get().Find("LineWrapper");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("line"), nullptr);
    for (const char* op : {"Clear", "RemoveLastPoint", "Reset"})
        EXPECT_NE(type->FindOperation(op), nullptr) << op;
}

} // namespace
