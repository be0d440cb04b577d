/*
 * Tests the pointer helpers in two ways: by feeding presses and moves to the input and stepping
 * frames, or by calling a component's drag handlers directly with a hand-made event. Forwarded
 * drags end up as strings in one list shared by the file, which the fixture empties before each
 * test, so a whole exchange is compared with an expected sequence. The scroll tests nest one view
 * in another and measure how far each content moved. The delegate type is registered with its
 * operation names, because wired events find its handlers by name.
 */
#include "../engine/ui/ui_test_support.h"

#include "engine/input/collider_box.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "utilities/input_touch_utility.h"
#include "utilities/pointer_drag_coordinator.h"
#include "utilities/pointer_drag_dispatcher.h"
#include "utilities/scroll_rect_ex.h"
#include "utilities/ui_button_utilities.h"

using namespace Engine;
using namespace Engine::UITest;
using namespace Orvale::Utilities::UI;

namespace {

// The list is a function-local static so that the delegate can write to it without knowing the
// test. It outlives a single test, so a new fixture has to clear it.
std::vector<std::string>& Received() {
    static std::vector<std::string> received;
    return received;
}

// The casts cut off fractions, so (4.9, -1.2) would read "(4,-1)". The tests use whole numbers,
// which come through unchanged.
std::string Fmt(Vec2 v) {
    return "(" + std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + ")";
}

// A delegate that takes the forwarded drag notifications by name.
class DragDelegate : public Component {
public:
    // Begin and drag record the delta, while the end records the position, so the expected strings
    // also show that both fields of the event arrive.
    void OnBeginDrag(PointerEvent e) { Received().push_back("begin" + Fmt(e.delta)); }
    void OnDrag(PointerEvent e) { Received().push_back("drag" + Fmt(e.delta)); }
    void OnEndDrag(PointerEvent e) { Received().push_back("end" + Fmt(e.position)); }
};

} // namespace

// These strings are what the lookup by name matches. Renaming an operation here breaks the wired
// listener below, which asks for "OnDrag", without any compile error.
ORVALE_REGISTER_TYPE(DragDelegate, "Tests.Utilities.DragDelegate") {
    type.Operation("OnBeginDrag", &DragDelegate::OnBeginDrag)
        .Operation("OnDrag", &DragDelegate::OnDrag)
        .Operation("OnEndDrag", &DragDelegate::OnEndDrag);
}

namespace {

class PointerTest : public UIFixture {
public:
    // The canvas is made in this base constructor, so a derived fixture can already build its
    // views on it.
    PointerTest() {
        Received().clear();
        canvas = MakeCanvas();
    }
    /// Down at `from`, one move per frame by each step (added up), up at the end.
    void Drag(Vec2 from, const std::vector<Vec2>& steps) {
        Input::FeedPointerDown(0, from);
        Step();
        Vec2 at = from;
        for (Vec2 s : steps) {
            // Steps are relative to the previous point: from (400, 300), the steps (-10, 3) and
            // (-20, 6) lead to (390, 303) and then (370, 309).
            at = at + s;
            Input::FeedPointerMove(0, at);
            Step();
        }
        // The release happens at the last point reached, so it adds no movement of its own.
        Input::FeedPointerUp(0, at);
        Step();
    }
    static PointerEvent Event(Vec2 delta, Vec2 position = {0, 0}) {
        PointerEvent e;
        e.delta = delta;
        e.position = position;
        return e;
    }
    Canvas* canvas = nullptr;
};

// --- InputTouchUtility ----------------------------------------------------------------------------

TEST_F(PointerTest, TouchesOverUIAreSeenForTheFrameTheyLast) {
    // Offsets count from the screen's centre at (400, 300), so the middle of the button is at
    // (100, 500), with 50 to each side.
    MakeImage(canvas->sceneObject(), "Button", {-300, 200}, {100, 100}); // screen 50..150, 450..550
    Step();
    InputTouchUtility* touch = InputTouchUtility::Instance();
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->graphicRaycasters.size(), 1u);

    Input::FeedPointerDown(0, {400, 300}); // beside the button
    Step();
    EXPECT_FALSE(touch->IsTouchInterceptingUI());
    // The first finger stays down beside the button, so a true answer here shows that one touch on
    // the UI is enough.
    Input::FeedPointerDown(1, {100, 500}); // a second finger on it
    Step();
    EXPECT_TRUE(touch->IsTouchInterceptingUI());
    Input::FeedPointerUp(1, {100, 500});
    Step();
    // A second frame passes so that the released touch is no longer in the input. Finger 0 is
    // still down, so the false below does not merely mean that there are no touches at all.
    Step();
    EXPECT_FALSE(touch->IsTouchInterceptingUI()) << "cleared once the finger is gone";
    EXPECT_TRUE(touch->raycastResults.empty());
}

TEST_F(PointerTest, TouchesOnACollider) {
    SceneObject* o = SceneObject::Create("Piece");
    o->transform.localPosition = {100, 100, 0};
    auto* box = o->AddComponent<ColliderBox>();
    // Centred on (100, 100), the box covers 75 to 125 on both axes: (110, 95) lies inside it and
    // (300, 300) outside.
    box->size = {50, 50};
    InputTouchUtility* touch = InputTouchUtility::Instance();
    // With no touches, "every touch" is answered with false rather than being true of an empty
    // set.
    EXPECT_FALSE(touch->IsEveryTouchTouchingMe(box)) << "no touch";
    EXPECT_FALSE(touch->IsAtLeastOneTouchTouchingMe(box));

    Input::FeedPointerDown(0, {110, 95});
    Step();
    EXPECT_TRUE(touch->IsEveryTouchTouchingMe(box));
    Input::FeedPointerDown(1, {300, 300});
    Step();
    EXPECT_FALSE(touch->IsEveryTouchTouchingMe(box)) << "one touch beside it";
    EXPECT_TRUE(touch->IsAtLeastOneTouchTouchingMe(box));
    EXPECT_FALSE(touch->IsAtLeastOneTouchTouchingMe(nullptr));
}

// --- ScrollRectEx ---------------------------------------------------------------------------------

class NestedScrollTest : public PointerTest {
public:
    NestedScrollTest() {
        // A horizontal strip (400 × 300 at the screen's centre) over a 1200-wide content; inside it a
        // vertical list (200 × 200 at screen x 400) over an 800-tall content.
        UIImage* outerFrame = MakeImage(canvas->sceneObject(), "Strip", {0, 0}, {400, 300});
        outer = outerFrame->sceneObject().AddComponent<ScrollView>();
        outerContent = MakeRect(outerFrame->sceneObject(), "StripContent", {0, 0}, {1200, 300});
        // Anchors and pivot both sit at the middle of the left edge, so position 0 lines the
        // content up with the strip's left side, and a negative x scrolls towards its right end.
        outerContent->SetAnchors({0, 0.5f}, {0, 0.5f});
        outerContent->SetPivot({0, 0.5f});
        outerContent->SetAnchoredPosition({0, 0});
        outer->SetContent(outerContent);
        outer->SetVertical(false);
        // Without inertia the content stops with the pointer, which makes the distances below
        // exact.
        outer->SetInertia(false);

        // With the strip's content at 0, its left edge is at screen x 200 and its centre at 800;
        // 400 to the left of that puts the list at 400.
        UIImage* innerFrame = MakeImage(outerContent->sceneObject(), "List", {-400, 0}, {200, 200});
        inner = innerFrame->sceneObject().AddComponent<ScrollRectEx>();
        innerContent = MakeRect(innerFrame->sceneObject(), "ListContent", {0, 0}, {200, 800});
        inner->SetContent(innerContent);
        inner->SetHorizontal(false);
        inner->SetInertia(false);
        // The list's content is just as wide as the list, so a limited movement would leave it no
        // room sideways. The case that scrolls both ways expects it to move by -50.
        inner->SetMovementType(MovementType::Unrestricted);
        Step();
    }
    Vec2 OuterAt() { return outerContent->anchoredPosition(); }
    Vec2 InnerAt() { return innerContent->anchoredPosition(); }

    ScrollView* outer = nullptr;
    ScrollRectEx* inner = nullptr;
    UIRect* outerContent = nullptr;
    UIRect* innerContent = nullptr;
};

TEST_F(NestedScrollTest, ADragGoesToWhicheverViewScrollsItsWay) {
    struct Case {
        const char* name;
        bool innerHorizontal;
        Vec2 firstMove;        // decides the route at the begin of the drag
        Vec2 outerMoved;       // how far each content moved, from the press to the release
        Vec2 innerMoved;
    };
    // The strip gets the drag only if the list does not scroll sideways and the first move is
    // larger in x than in y: 10 against 3 is routed, 8 against 8 is not.
    const Case cases[] = {
        {"mostly horizontal: the strip moves", false, {-10, 3}, {-50, 0}, {0, 0}},
        {"mostly vertical: the list scrolls", false, {3, 10}, {0, 0}, {0, 50}},
        {"exactly diagonal: the list keeps it", false, {8, 8}, {0, 0}, {0, 40}},
        {"a list that scrolls both ways never routes", true, {-10, 3}, {0, 0}, {-50, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inner->SetHorizontal(c.innerHorizontal);
        // All cases share the same views, so both contents are put back first. At -100 the strip
        // has room to move either way.
        outerContent->SetAnchoredPosition({-100, 0});
        innerContent->SetAnchoredPosition({0, 0});
        Step();
        const Vec2 outerStart = OuterAt();
        const Vec2 innerStart = InnerAt();
        // The three steps add up to five times the first move: (-10, 3) becomes (-50, 15). A view
        // that scrolls along one axis takes only that part of it.
        Drag({400, 300}, {c.firstMove, c.firstMove * 2, c.firstMove * 2});
        EXPECT_NEAR(OuterAt().x - outerStart.x, c.outerMoved.x, 0.01f);
        EXPECT_NEAR(InnerAt().x - innerStart.x, c.innerMoved.x, 0.01f);
        EXPECT_NEAR(InnerAt().y - innerStart.y, c.innerMoved.y, 0.01f);
        EXPECT_FALSE(inner->routeToParent) << "cleared at the end of every drag";
    }
}

// --- PointerDragDispatcher and PointerDragCoordinator -----------------------------------------------

TEST_F(PointerTest, TheDispatcherForwardsByNameAndSwitchesItsControlsOffAndBack) {
    SceneObject* root = SceneObject::Create("Draggable");
    auto* dispatcher = root->AddComponent<PointerDragDispatcher>();
    dispatcher->makeSelectablesNonInteractive = true;
    auto* on = MakeRect(*root, "On", {0, 0}, {10, 10})->sceneObject().AddComponent<UIButton>();
    auto* off = MakeRect(*root, "Off", {0, 0}, {10, 10})->sceneObject().AddComponent<UIButton>();
    // This control is off before the drag and on after it, which shows that earlier states are not
    // remembered.
    off->SetInteractable(false);
    SceneObject* hidden = &MakeRect(*root, "Hidden", {0, 0}, {10, 10})->sceneObject();
    auto* hiddenButton = hidden->AddComponent<UIButton>();
    hidden->SetActive(false);
    SceneObject* receiver = SceneObject::Create("Receiver");
    receiver->AddComponent<DragDelegate>();
    SceneObject* bystander = SceneObject::Create("Bystander"); // takes none of them: passed over silently
    // The bystander comes first, to show that an object without the operations does not keep the
    // next delegate from being notified.
    dispatcher->Delegates() = {Ref<SceneObject>(bystander), Ref<SceneObject>(receiver)};

    PointerEvent begin = Event({4, 1});
    dispatcher->OnBeginDrag(begin);
    EXPECT_TRUE(on->interactable()) << "a drag that has not moved leaves the controls alone";
    PointerEvent move = Event({6, 2});
    // The controls go off with the first drag notification, not with the begin.
    dispatcher->OnDrag(move);
    EXPECT_FALSE(on->interactable());
    EXPECT_FALSE(hiddenButton->interactable()) << "inactive controls are collected too";
    PointerEvent end = Event({0, 0}, {50, 60});
    dispatcher->OnEndDrag(end);
    EXPECT_TRUE(on->interactable());
    EXPECT_TRUE(off->interactable()) << "the end of a drag switches every control on";
    EXPECT_EQ(Received(), (std::vector<std::string>{"begin(4,1)", "drag(6,2)", "end(50,60)"}));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no receiver"), 0);
    EXPECT_EQ(dispatcher->Selectables().size(), 3u);
}

TEST_F(PointerTest, TheCoordinatorRaisesWiredEventsWithThePointerEvent) {
    SceneObject* o = SceneObject::Create("Coordinator");
    auto* coordinator = o->AddComponent<PointerDragCoordinator>();
    auto* target = SceneObject::Create("Target")->AddComponent<DragDelegate>();
    // Wired as scene data wires it: a target component and its operation's name.
    PersistentListener wired;
    wired.target = Ref<Object>(target);
    wired.operation = "OnDrag";
    // The listener is put straight into the list, so the test fills in the resolved operation
    // itself.
    wired.resolved = TypeRegistry::Get().Of<DragDelegate>()->FindOperation("OnDrag");
    coordinator->DragContinued.persistent.push_back(wired);
    // Starts at a value the event does not carry, so a listener that was not called would be
    // noticed.
    Vec2 seenAtBegin{-1, -1};
    coordinator->DragBegun.AddListener([&](PointerEvent e) { seenAtBegin = e.delta; });

    PointerEvent e = Event({7, 3});
    coordinator->OnBeginDrag(e);
    coordinator->OnDrag(e);
    coordinator->OnEndDrag(e); // nothing listens: skipped
    EXPECT_EQ(seenAtBegin, Vec2(7, 3));
    // Only the drag is recorded: the begin went to the lambda, which writes nothing to the list.
    EXPECT_EQ(Received(), (std::vector<std::string>{"drag(7,3)"}));
}

// --- UIButtonUtilities ----------------------------------------------------------------------------

TEST_F(PointerTest, ButtonLabelsAndSetup) {
    UIRect* r = MakeRect(canvas->sceneObject(), "Button", {0, 0}, {200, 60});
    auto* button = r->sceneObject().AddComponent<UIButton>();
    EXPECT_FALSE(UIButtonUtilities::GetText(button).has_value()) << "no label yet";
    // The label sits on a child object, and the utilities reach it from the button.
    auto* label = MakeRect(r->sceneObject(), "Label", {0, 0}, {200, 60})->sceneObject().AddComponent<TextLabel>();
    label->SetText("Play");
    label->SetColor(ColorRGBA::Blue());
    EXPECT_EQ(UIButtonUtilities::GetText(button), "Play");

    // This colour stands for "no change", so a label cannot be given fully transparent black
    // through this call.
    UIButtonUtilities::SetText(button, "Again", ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(label->text(), "Again");
    EXPECT_EQ(label->color(), ColorRGBA::Blue()) << "fully transparent black keeps the colour";
    UIButtonUtilities::SetText(button, "Stop", ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(label->color(), ColorRGBA(1, 0, 0, 1));

    // A copy from before the setup, to show that the pressed colour and the fade time are kept
    // while one colour goes to both the normal and the highlighted state.
    const ColorBlock before = button->colors();
    UIButtonUtilities::Setup(button, false, "Hidden", ColorRGBA::Green(), ColorRGBA::White());
    EXPECT_FALSE(button->sceneObject().activeSelf());
    EXPECT_EQ(label->text(), "Hidden") << "a hidden button still gets its label";
    EXPECT_EQ(button->colors().normalColor, ColorRGBA::Green());
    EXPECT_EQ(button->colors().highlightedColor, ColorRGBA::Green());
    EXPECT_EQ(button->colors().pressedColor, before.pressedColor);
    EXPECT_EQ(button->colors().fadeDuration, before.fadeDuration);

    UIButtonUtilities::SetText(nullptr, "x", ColorRGBA::Red());
    // The casts choose between the overload for one control and the one for a list; a bare nullptr
    // would not say which is meant.
    UIButtonUtilities::SetInteractable(static_cast<UISelectable*>(nullptr), false);
    UIButtonUtilities::SetInteractable(static_cast<const std::vector<UISelectable*>*>(nullptr), false);
    // The null entry is passed over, and the button in the same list is still switched off.
    std::vector<UISelectable*> list{button, nullptr};
    UIButtonUtilities::SetInteractable(&list, false);
    EXPECT_FALSE(button->interactable());
}

} // namespace
