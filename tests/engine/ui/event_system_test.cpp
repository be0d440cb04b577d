/*
 * Checks which objects receive pointer events, in what order and with what movement. Recording
 * components on the scene's objects append a line per event to one shared journal; a test feeds
 * raw input, steps frames so that the event system dispatches it, then takes the journal and
 * compares it with the expected lines. Covered are clicks against drags, stacking order, blocking
 * by faders and raycast flags, the search for a handler up the hierarchy, and hovering. The last
 * test uses a component's frame update to see whether layout is done before updates run.
 */
#include "ui_test_support.h"

#include "engine/ui/aspect_fitter.h"
#include "engine/ui/group_fader.h"

#include <sstream>

using namespace Engine;
using namespace Engine::UITest;

namespace {

// Shared by all the recorders, so the order of events across different objects can be checked. It
// lives as long as the program, which is why the fixture empties it before each test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Default stream formatting prints whole floats without decimals, so a movement of 10 pixels reads
// "(10,0)" in the expected lines.
std::string Fmt(Vec2 v) {
    std::ostringstream s;
    s << "(" << v.x << "," << v.y << ")";
    return s.str();
}

// Records every pointer event it receives, with the movement for drag events.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::string tag = "?";
    // Off by default, because every tap also moves the pointer onto an object and would add hover
    // lines to the click and drag tests.
    bool recordHover = false;
    // The latest press, click or drag event; hover events are not kept here.
    PointerEvent lastEvent;

    void OnPointerEnter(PointerEvent&) override {
        if (recordHover)
            Journal().push_back(tag + ".enter");
    }
    void OnPointerExit(PointerEvent&) override {
        if (recordHover)
            Journal().push_back(tag + ".exit");
    }
    void OnPointerDown(PointerEvent& e) override { Note("down", e); }
    void OnPointerUp(PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(PointerEvent& e) override { Note("click", e); }
    void OnInitializePotentialDrag(PointerEvent& e) override { Note("init", e); }
    // The movement becomes part of the recorded line for begin, drag and end, so the tests compare
    // it along with the order.
    void OnBeginDrag(PointerEvent& e) override { Note("begin" + Fmt(e.delta), e); }
    void OnDrag(PointerEvent& e) override { Note("drag" + Fmt(e.delta), e); }
    void OnEndDrag(PointerEvent& e) override { Note("end" + Fmt(e.delta), e); }

private:
    void Note(const std::string& what, PointerEvent& e) {
        Journal().push_back(tag + "." + what);
        // Keeps a copy, so a test can read the event's fields after the callback has returned.
        lastEvent = e;
    }
};

// Only takes clicks (no down handler): it still takes the press.
class ClickOnly : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEvent&) override { Journal().push_back("clickOnly.click"); }
};

class EventSystemTest : public UIFixture {
public:
    EventSystemTest() {
        // Drops whatever an earlier test left behind.
        Journal().clear();
        canvas = MakeCanvas();
    }

    Recorder* AddRecorder(SceneObject& o, const std::string& tag) {
        auto* r = o.AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }

    /// The last event recorded (empty when none), and forgets them all.
    static std::string TakeLast() {
        // Goes through the full take, so the earlier lines are dropped as well and cannot leak
        // into the next check.
        auto all = Take();
        return all.empty() ? std::string() : all.back();
    }

    static std::vector<std::string> Take() {
        auto out = Journal();
        Journal().clear();
        return out;
    }

    // One pointer: down at `from`, then one move per frame through `path`, up at the last point.
    void Gesture(Vec2 from, const std::vector<Vec2>& path, int pointer = 0) {
        Input::FeedPointerDown(pointer, from);
        // A frame after each input keeps the movements apart, so that each one is dispatched with
        // its own delta.
        Step();
        for (Vec2 p : path) {
            Input::FeedPointerMove(pointer, p);
            Step();
        }
        // The release repeats the last position, which is why a drag made this way ends with a
        // movement of (0,0). With an empty path it happens at the starting point.
        Input::FeedPointerUp(pointer, path.empty() ? from : path.back());
        Step();
    }

    Canvas* canvas = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(EventSystemTest, ClickOrDragByTheThreshold) {
    struct Case {
        const char* what;
        // Threshold and distance are both in pixels; the pointer moves only along x.
        int threshold;
        float distance;
        Lines events;
    };
    // The threshold is inclusive: 10 pixels at a threshold of 10 drag, 9.5 do not. Begin and the
    // first drag come in the same frame with the same movement, and once a drag has begun the
    // release brings an end instead of a click.
    const Case cases[] = {
        {"no movement is a click", 10, 0, {"box.down", "box.init", "box.up", "box.click"}},
        {"a small wobble is still a click", 10, 9.5f, {"box.down", "box.init", "box.up", "box.click"}},
        {"the threshold distance begins a drag",
         10,
         10,
         {"box.down", "box.init", "box.begin(10,0)", "box.drag(10,0)", "box.up", "box.end(0,0)"}},
        {"a lower threshold drags sooner",
         4,
         5,
         {"box.down", "box.init", "box.begin(5,0)", "box.drag(5,0)", "box.up", "box.end(0,0)"}},
    };
    UIImage* box = MakeImage(canvas->sceneObject(), "Box", {0, 0}, {200, 200});
    AddRecorder(box->sceneObject(), "box");
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eventSystem->SetPixelDragThreshold(c.threshold);
        // Discards lines recorded outside this row's gesture.
        Take();
        Gesture({400, 300}, {{400 + c.distance, 300}});
        EXPECT_EQ(Take(), c.events);
    }
}

TEST_F(EventSystemTest, TheDragSequenceCarriesEachMovement) {
    UIImage* box = MakeImage(canvas->sceneObject(), "Box", {0, 0}, {200, 200});
    Recorder* rec = AddRecorder(box->sceneObject(), "box");
    Step();
    Take();
    // An id other than 0, to show that the events carry the id of the pointer that caused them.
    Input::FeedPointerDown(3, {400, 300});
    Step();
    Input::FeedPointerMove(3, {404, 300});
    Step(); // under the threshold: nothing yet
    // Now 12 across and 6 along from the press, about 13.4 pixels, so the drag begins. Its
    // movement is counted from the previous position {404, 300}, giving (8,6) rather than (12,6).
    Input::FeedPointerMove(3, {412, 306});
    Step();
    // At this point the last recorded event is the first drag.
    EXPECT_EQ(rec->lastEvent.pointerId, 3);
    EXPECT_EQ(rec->lastEvent.pressPosition, Vec2(400, 300));
    EXPECT_EQ(rec->lastEvent.pointerDrag.Get(), &box->sceneObject());
    EXPECT_TRUE(rec->lastEvent.dragging);
    Step(); // a still frame sends no drag
    Input::FeedPointerMove(3, {430, 340});
    Step();
    // The release is also a move, 20 pixels on from {430, 340}. That movement goes out as a drag
    // before the up and end events, so no distance is lost.
    Input::FeedPointerUp(3, {450, 340});
    Step();
    EXPECT_EQ(Take(), (Lines{"box.down", "box.init", "box.begin(8,6)", "box.drag(8,6)", "box.drag(18,34)",
                             "box.drag(20,0)", "box.up", "box.end(20,0)"}));
    EXPECT_EQ(rec->lastEvent.position, Vec2(450, 340));
}

TEST_F(EventSystemTest, TheTopmostTargetWins) {
    // Siblings: the later one is drawn on top. A second canvas of higher sort order is above both,
    // even though it comes first in the hierarchy.
    Canvas* top = MakeCanvas("TopCanvas");
    top->sceneObject().transform.SetAsFirstSibling();
    top->SetSortOrder(5);
    UIImage* lower = MakeImage(canvas->sceneObject(), "Lower", {-50, 0}, {300, 300});   // x 200..500
    UIImage* upper = MakeImage(canvas->sceneObject(), "Upper", {100, 0}, {300, 300});   // x 350..650
    UIImage* overlay = MakeImage(top->sceneObject(), "Overlay", {-250, 0}, {150, 100}); // x 75..225
    AddRecorder(lower->sceneObject(), "lower");
    AddRecorder(upper->sceneObject(), "upper");
    AddRecorder(overlay->sceneObject(), "overlay");
    Step();
    struct Case {
        const char* what;
        Vec2 at;
        const char* expected;
    };
    // All three points lie on the middle line. x = 270 is inside the lower image only, 420 is
    // inside lower and upper, and 210 is inside lower and overlay.
    const Case cases[] = {
        {"where only the lower one is", {270, 300}, "lower.click"},
        {"where both are, the later sibling", {420, 300}, "upper.click"},
        {"under the higher canvas", {210, 300}, "overlay.click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Take();
        Tap(c.at);
        // The click is the final event of a tap, so the last line is enough to name the object
        // that won.
        EXPECT_EQ(TakeLast(), c.expected);
    }
    // The raycast list is ordered topmost first, for the app code that reads it.
    PointerEvent ev;
    ev.position = {210, 300};
    std::vector<RaycastResult> results;
    ASSERT_EQ(EventSystem::current(), eventSystem);
    eventSystem->RaycastAll(ev, results);
    // At x = 210 the upper image, which starts at 350, is not hit. The size is asserted because
    // the entries are indexed next.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].sceneObject.Get(), &overlay->sceneObject());
    EXPECT_EQ(results[1].sceneObject.Get(), &lower->sceneObject());
    EXPECT_EQ(results[0].sortingOrder, 5);
    results.clear();
    ev.position = {420, 300};
    // Asks the raycaster of a single canvas, so only that canvas's own graphics can appear.
    canvas->sceneObject().GetComponent<GraphicRaycaster>()->Raycast(ev, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].sceneObject.Get(), &upper->sceneObject());
    // Within one canvas, the graphic drawn later has the greater depth.
    EXPECT_GT(results[0].depth, results[1].depth);
}

TEST_F(EventSystemTest, FadersRaycastTargetsAndHandlersUpTheHierarchy) {
    UIImage* back = MakeImage(canvas->sceneObject(), "Back", {0, 0}, {300, 300});
    AddRecorder(back->sceneObject(), "back");
    UIImage* front = MakeImage(canvas->sceneObject(), "Front", {0, 0}, {200, 200});
    AddRecorder(front->sceneObject(), "front");
    // A child graphic without handlers hands its events to its parent's.
    UIImage* icon = MakeImage(front->sceneObject(), "Icon", {0, 0}, {50, 50});
    Step();

    Tap({400, 300});
    EXPECT_EQ(TakeLast(), "front.click");

    // The fader covers the front image and the icon below it in the hierarchy, so the ray passes
    // through both and reaches the back image.
    auto* fader = front->sceneObject().AddComponent<GroupFader>();
    fader->SetBlocksRaycasts(false);
    Tap({400, 300});
    EXPECT_EQ(TakeLast(), "back.click");

    fader->SetBlocksRaycasts(true);
    // Both flags must go off: with the icon still a target, its hit would be handed up to the
    // front image's handler, as the next step shows.
    icon->SetRaycastTarget(false);
    front->SetRaycastTarget(false);
    Tap({400, 300});
    EXPECT_EQ(TakeLast(), "back.click");

    // The front image is still no raycast target itself, yet it gets the click through its child.
    icon->SetRaycastTarget(true);
    Tap({400, 300});
    EXPECT_EQ(TakeLast(), "front.click");

    // A disabled handler is skipped; the nearest ancestor with a running one takes the event
    // (the sibling behind is not an ancestor).
    AddRecorder(canvas->sceneObject(), "canvas");
    // The ray still hits the icon. The search then climbs from the icon past the disabled recorder
    // on the front image to the canvas.
    front->sceneObject().GetComponent<Recorder>()->SetEnabled(false);
    Tap({400, 300});
    EXPECT_EQ(TakeLast(), "canvas.click");
}

TEST_F(EventSystemTest, AClickHandlerAloneTakesThePress) {
    UIImage* box = MakeImage(canvas->sceneObject(), "Box", {0, 0}, {200, 200});
    box->sceneObject().AddComponent<ClickOnly>();
    Step();
    Tap({400, 300});
    // Only the click is journalled, as this component records nothing else; it arrives although no
    // handler for pointer down exists.
    EXPECT_EQ(Take(), Lines{"clickOnly.click"});
    // Released elsewhere: no click.
    Gesture({400, 300}, {{700, 300}});
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(EventSystemTest, ADragTakesThePressFromAnotherObject) {
    UIImage* list = MakeImage(canvas->sceneObject(), "List", {0, 0}, {400, 400});
    AddRecorder(list->sceneObject(), "list");
    UIImage* item = MakeImage(list->sceneObject(), "Item", {0, 0}, {100, 100});
    // The item takes presses and clicks only; drags go up to the list.
    item->sceneObject().AddComponent<ClickOnly>();
    // As a struct it inherits its handler interfaces publicly by default, which lets the event
    // system find them.
    struct PressOnly : Component, IPointerDownHandler, IPointerUpHandler {
        void OnPointerDown(PointerEvent&) override { Journal().push_back("item.down"); }
        void OnPointerUp(PointerEvent&) override { Journal().push_back("item.up"); }
    };
    item->sceneObject().AddComponent<PressOnly>();
    Step();
    Take();
    // The first move of 30 pixels begins a drag on the list. Since the press belongs to a
    // different object, the item gets its up event right then, between the list's begin and first
    // drag. The later release sends the item neither a second up nor a click.
    Gesture({400, 300}, {{400, 330}, {400, 360}});
    EXPECT_EQ(Take(), (Lines{"item.down", "list.init", "list.begin(0,30)", "item.up", "list.drag(0,30)",
                             "list.drag(0,30)", "list.end(0,0)"}));
}

// The box spans x 300 to 500 and the inner image 375 to 425, so the three mouse positions are over
// the box alone, over both, and over neither.
TEST_F(EventSystemTest, HoverEntersAndLeaves) {
    UIImage* box = MakeImage(canvas->sceneObject(), "Box", {0, 0}, {200, 200});
    Recorder* rec = AddRecorder(box->sceneObject(), "box");
    rec->recordHover = true;
    UIImage* inner = MakeImage(box->sceneObject(), "Inner", {0, 0}, {50, 50});
    Recorder* innerRec = AddRecorder(inner->sceneObject(), "inner");
    innerRec->recordHover = true;
    Step();
    Take();
    Input::FeedMouseMove({350, 300});
    Step();
    Input::FeedMouseMove({400, 300});
    Step();
    Input::FeedMouseMove({700, 300});
    Step();
    // Moving onto a child enters it without leaving the parent; leaving both exits the child first.
    EXPECT_EQ(Take(), (Lines{"box.enter", "inner.enter", "inner.exit", "box.exit"}));
}

TEST_F(EventSystemTest, AnEventCanReachEveryHandlerUpTheHierarchy) {
    // Outer (handles) > Middle (no handler) > Inner (two handlers) > Leaf (no handler).
    UIImage* outer = MakeImage(canvas->sceneObject(), "Outer", {0, 0}, {300, 300});
    AddRecorder(outer->sceneObject(), "outer");
    UIRect* middle = MakeRect(outer->sceneObject(), "Middle", {0, 0}, {200, 200});
    UIRect* inner = MakeRect(middle->sceneObject(), "Inner", {0, 0}, {100, 100});
    AddRecorder(inner->sceneObject(), "inner1");
    AddRecorder(inner->sceneObject(), "inner2");
    UIRect* leaf = MakeRect(inner->sceneObject(), "Leaf", {0, 0}, {50, 50});
    Step();
    Take();
    // A default event with no movement, hence the (0,0) in every expected line.
    PointerEvent ev;
    struct Case {
        const char* name;
        SceneObject* from;
        UIEvents::HierarchyDelivery delivery;
        // The object the call returns: the closest one with a handler, at or above the start, also
        // when the event travels on to further ancestors.
        SceneObject* nearest;
        Lines reached;
    };
    // Nearest means the nearest object, not one handler, so both recorders on Inner are called.
    // The walk only goes upwards: starting from Middle, which has no handler, it finds Outer and
    // leaves Inner alone.
    const Case cases[] = {
        {"nearest only, from the leaf", &leaf->sceneObject(), UIEvents::HierarchyDelivery::NearestHandler,
         &inner->sceneObject(), {"inner1.begin(0,0)", "inner2.begin(0,0)"}},
        {"every handler, from the leaf", &leaf->sceneObject(), UIEvents::HierarchyDelivery::EveryHandler,
         &inner->sceneObject(), {"inner1.begin(0,0)", "inner2.begin(0,0)", "outer.begin(0,0)"}},
        {"every handler, from the middle", &middle->sceneObject(), UIEvents::HierarchyDelivery::EveryHandler,
         &outer->sceneObject(), {"outer.begin(0,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* nearest = UIEvents::ExecuteHierarchy<IBeginDragHandler>(
            c.from, [&](IBeginDragHandler& h) { h.OnBeginDrag(ev); }, c.delivery);
        EXPECT_EQ(nearest, c.nearest);
        EXPECT_EQ(Take(), c.reached);
    }
}

} // namespace

namespace {

// What a fitted rectangle's size is when the frame's updates run.
class SizeWatcher : public Component {
public:
    // Null until the test has made its change, so earlier frames record nothing.
    UIRect* watched = nullptr;
    // Matches none of the expected sizes, so a watcher whose update never ran fails the check.
    Vec2 seen{-1, -1};

protected:
    void EveryFrame() override {
        // Copies the size during the update itself; reading it after the frame could not show
        // whether the layout came before or after the updates.
        if (watched)
            seen = watched->rect().size();
    }
};

// The event system lays the canvases out at the start of a frame unless the drawing did so since
// the last frame and nothing changed the structure; either way a fitter has sized its rectangle
// before the frame's updates run.
TEST_F(EventSystemTest, TheUpdatesSeeAFreshLayout) {
    // Resizing leaves the hierarchy as it is, while adding and moving an object change its
    // structure.
    enum class Change { ResizeParent, AddFitted, MoveToOtherParent };
    struct Case {
        const char* situation;
        bool drawBefore;
        Change change;
        // For example, a square in a 200 × 60 parent gets a side of 60, and one moved under the
        // 200 × 40 parent gets 40.
        float side; // the fitted square's side: it fits in its parent's height
    };
    const Case cases[] = {
        {"frames without drawing: the input pass lays out", false, Change::ResizeParent, 60},
        {"an object added without drawing", false, Change::AddFitted, 100},
        {"an object added after the drawing", true, Change::AddFitted, 100},
        {"an object moved to another parent after the drawing", true, Change::MoveToOtherParent, 40},
        {"an object moved to another parent without drawing", false, Change::MoveToOtherParent, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // A separate canvas for each row; the local name hides the fixture's member.
        Canvas* canvas = MakeCanvas(std::string("Canvas ") + c.situation);
        UIRect* parent = MakeRect(canvas->sceneObject(), "Parent", {0, 0}, {200, 100});
        UIRect* other = MakeRect(canvas->sceneObject(), "Other", {0, 0}, {200, 40});
        UIRect* fitted = MakeRect(parent->sceneObject(), "Fitted", {0, 0}, {10, 10});
        fitted->sceneObject().AddComponent<AspectFitter>()->SetAspectMode(AspectMode::FitInParent);
        auto* watcher = SceneObject::Create("Watcher")->AddComponent<SizeWatcher>();
        // Settles the first layout, so that the change below is the only thing the measured frame
        // has to deal with.
        Step();
        // Drawing lays the canvases out too, which could let the next frame skip its own pass. The
        // change that follows must still force one.
        if (c.drawBefore)
            SceneRenderer::Shared().RenderFrame();
        UIRect* target = fitted;
        switch (c.change) {
        case Change::ResizeParent:
            parent->SetSizeDelta({200, 60});
            break;
        case Change::AddFitted:
            target = MakeRect(parent->sceneObject(), "Added", {0, 0}, {10, 10});
            target->sceneObject().AddComponent<AspectFitter>()->SetAspectMode(AspectMode::FitInParent);
            break;
        case Change::MoveToOtherParent:
            fitted->transform().SetParent(&other->transform(), false);
            break;
        }
        watcher->watched = target;
        // A single frame: the new size has to be there in the first update after the change.
        Step();
        EXPECT_FLOAT_EQ(watcher->seen.x, c.side);
        EXPECT_FLOAT_EQ(watcher->seen.y, c.side);
        // The watcher holds a plain pointer to a rectangle in this canvas, so the two are
        // destroyed together; a watcher left alive would read a destroyed rectangle in a later
        // update.
        Destroy(&canvas->sceneObject());
        Destroy(&watcher->sceneObject());
        Step();
    }
}

} // namespace
