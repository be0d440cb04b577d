/*
 * Feeds pointer, mouse and wheel input to a running engine and checks how GestureController
 * selects, drags and turns Selectable pieces. The fixture helpers put one input event into Input
 * and step the runtime, so the controller sees the event before the test looks at transforms or
 * recorded events. Piece hooks the selection events of a new object to a shared list, which
 * TakeEvents empties between checks. A second fixture adds a test platform with a known screen
 * size for tap turns, screen bounds and presses claimed by the UI. Input and the screen mapping
 * are static state, so they are reset after each test.
 */
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/gestures/gesture_controller.h"
#include "engine/gestures/selectable.h"
#include "engine/input/collider_box.h"
#include "engine/input/collider_polygon.h"
#include "engine/input/ui_press_claim.h"
#include "engine/platform/platform.h"
#include "engine/input/input.h"
#include "engine/input/screen_to_world.h"

#include "tests/engine/core/probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

using namespace Engine;

namespace {

// Receives the selection events wired in scene data ("Tests.Gestures.Board").
class Board : public Component {
public:
    // Kept in call order, so a test can check the sequence as well as the number of calls.
    std::vector<std::string> calls;
    void OnPieceSelected(Selectable* piece) { calls.push_back("selected " + (piece ? piece->name() : "?")); }
    void OnPieceDeselected() { calls.push_back("deselected"); }
};

// Scene data finds the component and its methods through these strings, so they have to match the
// "type", "target" and "operation" values in the JSON of SceneDataWiresTheSelectionEvents.
ORVALE_REGISTER_TYPE(Board, "Tests.Gestures.Board") {
    type.Operation("OnPieceSelected", &Board::OnPieceSelected)
        .Operation("OnPieceDeselected", &Board::OnPieceDeselected);
}

// Shared setup for the gesture tests. Each press, move and release gets its own Step, so two
// events never merge into one frame unless a test feeds Input directly.
class GestureTest : public Testing::RuntimeTest {
public:
    GestureTest() { Input::Install(*runtime); }
    // The runtime belongs to the base class and would otherwise outlive `events`, which is
    // destroyed first. Input and ScreenToWorld are reset after it so that no finger or mapping
    // carries over into the next test.
    ~GestureTest() override {
        runtime.reset(); // closing the scene deselects, and the listeners write to `events`
        Input::Reset();
        ScreenToWorld::Reset();
    }

    // A 100 × 100 piece centred on `at`, whose selection events are written to `events`.
    Selectable* Piece(const std::string& name, Vec2 at) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.localPosition = Vec3(at);
        o->AddComponent<ColliderBox>()->size = {100, 100};
        auto* s = o->AddComponent<Selectable>();
        // The listeners capture the fixture, not the piece. The sign in front of the name tells
        // selection from deselection, so "-left", "+right" reads as a handover from one piece to
        // the other.
        s->onSelected.AddListener([this](Selectable* p) { events.push_back("+" + p->name()); });
        s->onDeselected.AddListener([this](Selectable* p) { events.push_back("-" + p->name()); });
        return s;
    }
    // The id names the finger. Tests with one finger use the default 0, and twists pass 1 for the
    // second finger.
    void Press(Vec2 p, int id = 0) {
        Input::FeedPointerDown(id, p);
        Step();
    }
    void Move(Vec2 p, int id = 0) {
        Input::FeedPointerMove(id, p);
        Step();
    }
    void Release(Vec2 p, int id = 0) {
        Input::FeedPointerUp(id, p);
        Step();
    }
    // Hands over the list and leaves it empty, so each check covers what happened since the
    // previous call.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
    static float AngleZ(const Selectable* s) { return s->transform().eulerAngles().z; }
    // World position, not local, which matters once a piece has a parent. The depth is dropped and
    // has to be checked separately.
    static Vec2 Where(const Selectable* s) { return s->transform().position().XY(); }

    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// A press on a piece selects at once, while a press on empty space waits for the release before it
// deselects. When the selection changes hands, the old piece's event comes before the new one's.
TEST_F(GestureTest, APressOverAPieceSelectsItAndRaisesTheEventsOnce) {
    Selectable* left = Piece("left", {100, 100});
    Selectable* right = Piece("right", {300, 100});
    GestureController& gestures = GestureController::For(*runtime);

    Press({110, 90});
    EXPECT_TRUE(left->isSelected());
    EXPECT_EQ(gestures.selected(), left);
    EXPECT_EQ(TakeEvents(), Events{"+left"});
    Release({110, 90});
    EXPECT_TRUE(left->isSelected()) << "lifting the finger keeps the piece in hand";

    Press({100, 100});
    Release({100, 100});
    EXPECT_EQ(TakeEvents(), Events{}) << "pressing the selected piece again raises nothing";

    Press({300, 100});
    EXPECT_EQ(TakeEvents(), (Events{"-left", "+right"}));
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(right->isSelected());
    Release({300, 100});

    Press({600, 600});
    EXPECT_TRUE(right->isSelected()) << "a press on empty space may still become a twist";
    Release({600, 600});
    EXPECT_EQ(TakeEvents(), Events{"-right"}) << "a tap on empty space deselects";
    EXPECT_EQ(gestures.selected(), nullptr);

    // With nothing selected any more, another tap on empty space has to stay silent.
    Press({600, 600});
    Release({600, 600});
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(GestureTest, TheSelectedPieceFollowsTheFingerKeepingTheGrabOffset) {
    Selectable* piece = Piece("piece", {100, 100});
    piece->transform().localPosition.z = 7;
    Selectable* other = Piece("other", {400, 400});
    // The finger lands 10 right of and 5 below the origin, so the offset kept is (-10, +5). Moving
    // to (210, 295) then gives (200, 300).
    Press({110, 95});
    EXPECT_EQ(Where(piece), (Vec2{100, 100})) << "grabbing does not jump the piece to the finger";
    Move({210, 295});
    EXPECT_EQ(Where(piece), (Vec2{200, 300}));
    Move({410, 395});
    EXPECT_EQ(Where(piece), (Vec2{400, 400})) << "dragged over another piece, it stays in hand";
    EXPECT_FLOAT_EQ(piece->transform().position().z, 7);
    // The release position counts as a last move: the finger lifts 10 further right than the last
    // Move, and the piece ends at x 410 instead of 400.
    Release({420, 395});
    EXPECT_EQ(Where(piece), (Vec2{410, 400}));
    EXPECT_TRUE(piece->isSelected());
    EXPECT_FALSE(other->isSelected());
    Move({500, 500});
    EXPECT_EQ(Where(piece), (Vec2{410, 400})) << "a lifted finger moves nothing";
}

// The drag has to be worked out in world units and written back through the parent. The grab
// offset is (100, 100) - (110, 90) = (-10, +10), so the finger at world (210, 190) puts the piece
// at (200, 200). Halved by the parent's scale, that is local (100, 100).
TEST_F(GestureTest, PiecesMoveInWorldSpaceUnderAParentAndAScreenMapping) {
    SceneObject* board = SceneObject::Create("board");
    board->transform.localScale = {2, 2, 1};
    Selectable* piece = Piece("piece", {50, 50});
    piece->transform().SetParent(&board->transform, false); // world (100, 100), 200 wide
    ScopedConnection camera = ScreenToWorld::Set([](Vec2 s) { return s * 0.5f; });
    Press({220, 180}); // world (110, 90)
    ASSERT_TRUE(piece->isSelected());
    Move({420, 380}); // world (210, 190)
    EXPECT_EQ(Where(piece), (Vec2{200, 200}));
    EXPECT_EQ(piece->transform().localPosition, (Vec3{100, 100, 0}));
}

TEST_F(GestureTest, ASecondFingerTwistsTheSelectedPieceByTheChangeInAngle) {
    Selectable* piece = Piece("piece", {100, 100});
    Press({100, 100}, 0);
    // This finger lands outside the piece, whose right edge is at x 150. The line from the first
    // finger to it points along +x, which is the zero the angles below are measured from.
    Press({200, 100}, 1);
    // Within this test the name hides the fixture's Step(), which Move still calls.
    struct Step {
        Vec2 second; // where the second finger moves, the first staying on the piece
        float angle; // the piece's z angle afterwards, 0..360
    };
    const Step steps[] = {
        {{100, 200}, 90},                  // a quarter turn counterclockwise
        {{0, 100}, 180},                   // on through the half turn
        {{100, 0}, 270},                   // crossing from +180 to −90 goes on counterclockwise, not back
        {{200, 100}, 0},                   // the full turn
        {{200, 200}, 45},                  // halfway back up: a twist measures angles, not distance
        {{100, 200}, 90}, {{200, 100}, 0}, // and clockwise again
    };
    for (const Step& s : steps) {
        Move(s.second, 1);
        // Adding 360 before the remainder brings a negative angle into the range of the table: -90
        // becomes 270.
        EXPECT_NEAR(std::fmod(AngleZ(piece) + 360.0f, 360.0f), s.angle, 0.01f)
            << "second finger at " << s.second.x << ", " << s.second.y;
    }
    EXPECT_EQ(Where(piece), (Vec2{100, 100})) << "a twist turns the piece about its own origin";
    Release({200, 100}, 1);
    Release({100, 100}, 0);
    EXPECT_TRUE(piece->isSelected());
    EXPECT_EQ(TakeEvents(), Events{"+piece"});
}

// The piece is selected by a tap first, then both fingers land on empty space. The line between
// them swings from pointing right to pointing up, a turn of 90 degrees.
TEST_F(GestureTest, TwoFingersOffThePieceTwistTheSelectedOneWithoutDeselectingIt) {
    Selectable* piece = Piece("piece", {100, 100});
    Press({100, 100});
    Release({100, 100});
    Press({500, 500}, 0);
    Press({600, 500}, 1);
    Move({500, 600}, 1);
    EXPECT_NEAR(AngleZ(piece), 90, 0.01f);
    Release({500, 600}, 1);
    Release({500, 500}, 0);
    EXPECT_TRUE(piece->isSelected()) << "fingers that twisted are no tap";
    EXPECT_EQ(Where(piece), (Vec2{100, 100}));
}

// A disabled Selectable refuses selection from a press, from the controller's Select, which
// returns false, and from its own Select, which does nothing. Disabling a piece in hand also drops
// it from the selection.
TEST_F(GestureTest, ADisabledSelectableCannotBeSelectedOrMoved) {
    Selectable* piece = Piece("piece", {100, 100});
    piece->SetEnabled(false);
    Press({100, 100});
    Move({200, 200});
    Release({200, 200});
    EXPECT_FALSE(piece->isSelected());
    EXPECT_EQ(Where(piece), (Vec2{100, 100}));
    EXPECT_FALSE(GestureController::For(*runtime).Select(piece));
    piece->Select();
    EXPECT_FALSE(piece->isSelected());
    EXPECT_EQ(TakeEvents(), Events{});

    piece->SetEnabled(true);
    Press({100, 100});
    Move({150, 100});
    EXPECT_EQ(Where(piece), (Vec2{150, 100}));
    // The deselection is checked before another Step, so SetEnabled itself has to raise it. The
    // finger is still down afterwards, and neither its next move nor the wheel may reach the
    // piece.
    piece->SetEnabled(false); // the piece snapped into its niche while in hand
    EXPECT_FALSE(piece->isSelected());
    EXPECT_EQ(TakeEvents(), (Events{"+piece", "-piece"}));
    Move({300, 100});
    Input::FeedWheel(3);
    Step();
    EXPECT_EQ(Where(piece), (Vec2{150, 100}));
    EXPECT_NEAR(AngleZ(piece), 0, 0.01f);
    Release({300, 100});
    EXPECT_EQ(TakeEvents(), Events{});
}

// Two rules for finding a piece under the finger: a hit on a disabled Selectable does not block
// the one beneath it, and a collider without a Selectable of its own counts for its parent's.
TEST_F(GestureTest, ALockedPieceOnTopIsLookedThroughAndACollidersParentCarriesTheSelectable) {
    Selectable* below = Piece("below", {100, 100});
    Selectable* locked = Piece("locked", {100, 100});
    locked->SetEnabled(false);
    Press({100, 100});
    EXPECT_TRUE(below->isSelected());
    Release({100, 100});

    SceneObject* piece = SceneObject::Create("composite");
    piece->transform.localPosition = {500, 100, 0};
    auto* selectable = piece->AddComponent<Selectable>();
    SceneObject* part = SceneObject::Create("part");
    part->transform.SetParent(&piece->transform, false);
    // The only collider is on the child and spans x 490 to 510, so the press at 505 can reach the
    // Selectable only by going up the hierarchy.
    part->AddComponent<ColliderBox>()->size = {20, 20};
    Press({505, 100});
    EXPECT_TRUE(selectable->isSelected());
}

TEST_F(GestureTest, TheWheelAndARightDragTurnTheSelectedPiece) {
    Selectable* piece = Piece("piece", {100, 100});
    GestureController& gestures = GestureController::For(*runtime);
    Input::FeedWheel(1);
    Step();
    EXPECT_NEAR(AngleZ(piece), 0, 0.01f) << "nothing is selected yet";

    // Fed directly because Press has no way to choose a button.
    Input::FeedPointerDown(0, {100, 100}, Input::kRightButton);
    Step();
    EXPECT_TRUE(piece->isSelected()) << "a right press over a piece selects it";
    // Only the horizontal part turns the piece: 20 pixels at 0.5 degrees are 10 degrees clockwise,
    // from 0 to 350. The 40 pixels upward have no effect.
    Input::FeedMouseMove({120, 140});
    Step();
    EXPECT_NEAR(AngleZ(piece), 350, 0.01f) << "20 pixels right at 0.5 degrees each, clockwise";
    EXPECT_EQ(Where(piece), (Vec2{100, 100})) << "a right drag moves nothing";
    Input::FeedPointerUp(0, {120, 140}, Input::kRightButton);
    Step();

    // Two notches add 30 degrees, and 350 + 30 wraps to 20. With 45 degrees a notch, one notch
    // back gives 20 - 45 = -25, read as 335.
    Input::FeedWheel(2);
    Step();
    EXPECT_NEAR(AngleZ(piece), 20, 0.01f) << "two notches away, 15 degrees each, counterclockwise";
    gestures.degreesPerWheelNotch = 45;
    Input::FeedWheel(-1);
    Step();
    EXPECT_NEAR(AngleZ(piece), 335, 0.01f);
    EXPECT_EQ(TakeEvents(), Events{"+piece"});
}

// The flags limit what a gesture does to the piece, not whether it can be selected. canMove stops
// the drag of the first finger; canTwist stops both the two-finger twist and the wheel.
TEST_F(GestureTest, APieceCanBeMadeToStayPutOrToKeepItsTurn) {
    Selectable* piece = Piece("piece", {100, 100});
    piece->canMove = false;
    piece->canTwist = false;
    Press({100, 100}, 0);
    Press({200, 100}, 1);
    Move({100, 200}, 1);
    Move({150, 150}, 0);
    Input::FeedWheel(1);
    Step();
    EXPECT_TRUE(piece->isSelected());
    EXPECT_EQ(Where(piece), (Vec2{100, 100}));
    EXPECT_NEAR(AngleZ(piece), 0, 0.01f);
}

TEST_F(GestureTest, APieceThatStopsRunningIsDeselected) {
    Selectable* piece = Piece("piece", {100, 100});
    Press({100, 100});
    // Deactivating the object deselects right away, with no Step in between. The release further
    // down ends the finger that is still held, so the next Press is a first finger again.
    piece->sceneObject().SetActive(false);
    EXPECT_FALSE(piece->isSelected());
    EXPECT_EQ(TakeEvents(), (Events{"+piece", "-piece"}));
    Release({100, 100});

    piece->sceneObject().SetActive(true);
    Press({100, 100});
    ASSERT_TRUE(piece->isSelected());
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards where the raw
    // pointer cannot. The Step lets the destruction take place before the checks.
    Ref<Selectable> handle(piece);
    Destroy(&piece->sceneObject());
    Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(GestureController::For(*runtime).selected(), nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"+piece", "-piece"}));
    Release({100, 100});
}

// The drag belongs to the piece the finger grabbed, not to whatever is selected. Once code selects
// b, the finger still down moves neither piece, and a second Deselect of b raises no event.
TEST_F(GestureTest, SelectingFromCodeEndsTheDragOfThePreviousPiece) {
    Selectable* a = Piece("a", {100, 100});
    Selectable* b = Piece("b", {400, 100});
    Press({100, 100});
    b->Select();
    EXPECT_EQ(TakeEvents(), (Events{"+a", "-a", "+b"}));
    Move({150, 150});
    EXPECT_EQ(Where(a), (Vec2{100, 100}));
    EXPECT_EQ(Where(b), (Vec2{400, 100})) << "the finger grabbed a, not b";
    b->Deselect();
    EXPECT_EQ(TakeEvents(), Events{"-b"});
    b->Deselect();
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(GestureTest, FingersForgottenByInputDoNotLingerInTheGestures) {
    Selectable* a = Piece("a", {100, 100});
    Selectable* b = Piece("b", {400, 100});
    Press({100, 100});
    Input::Reset(); // the finger on a is never reported lifted
    // Gives the controller a frame without the finger, so it can drop its own record of it. If
    // that record stayed, the press on b would count as a second finger.
    Step();
    Press({400, 100});
    EXPECT_TRUE(b->isSelected()) << "the press on b is a first finger again, not a twist of a";
    EXPECT_FALSE(a->isSelected());
}

// The selected state belongs to the one piece in hand, so Instantiate must not carry it over to
// the copy.
TEST_F(GestureTest, ACloneOfASelectedPieceStartsUnselected) {
    Selectable* piece = Piece("piece", {100, 100});
    piece->Select();
    SceneObject* copy = Instantiate(piece->sceneObject());
    auto* clone = copy->GetComponent<Selectable>();
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->isSelected());
    EXPECT_TRUE(piece->isSelected());
}

TEST_F(GestureTest, SceneDataWiresTheSelectionEvents) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("orvale-gestures-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the whole text is on disk before LoadSceneFile
        // reads it.
        std::ofstream f(dir / "Pieces.json");
        // A target is written as the object's name, "#" and the registered type name. The square
        // spans 75 to 125 on both axes, so the press at (110, 110) hits it and the one at (900,
        // 900) hits empty space.
        f << R"({"name": "Pieces", "objects": [
          {"name": "Board", "components": [{"type": "Tests.Gestures.Board"}]},
          {"name": "Square", "transform": {"position": [100, 100, 0]}, "components": [
            {"type": "Engine.ColliderBox", "fields": {"size": [50, 50]}},
            {"type": "Engine.Selectable", "fields": {
              "canTwist": false,
              "onSelected": [{"target": "Board#Tests.Gestures.Board", "operation": "OnPieceSelected"}],
              "onDeselected": [{"target": "Board#Tests.Gestures.Board", "operation": "OnPieceDeselected"}]}}]}]})";
    }
    std::string error;
    auto scene = Data::LoadSceneFile(dir / "Pieces.json", error);
    // Removed before the assertion, which would leave the test early and the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(scene) << error;
    runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
    auto* board = runtime->FindObject("Board")->GetComponent<Board>();
    auto* square = runtime->FindObject("Square")->GetComponent<Selectable>();
    // Pieces made in code twist without setting this, so false can only have come from the scene
    // data.
    EXPECT_FALSE(square->canTwist);
    Press({110, 110});
    Release({110, 110});
    Press({900, 900});
    Release({900, 900});
    EXPECT_EQ(board->calls, (std::vector<std::string>{"selected Square", "deselected"}));
}

} // namespace

// --- one-finger turns, the drag clamp, the UI's claim and the drop and lock events ------------

class TapTurnTest : public GestureTest {
public:
    // A fixed screen of 1280 by 800 gives the screen limits in the drag tests known values.
    TapTurnTest() { platform.display.SetResolution({1280, 800}); }

    // A piece that turns 45 degrees a tap, with the given symmetry, turned to `angle`.
    Selectable* TurningPiece(float angle, int symmetry, Vec2 at = {300, 300}) {
        Selectable* s = Piece("turning", at);
        s->tapTurnDegrees = 45;
        s->turnSymmetry = symmetry;
        s->transform().SetRotation(Quaternion::AngleAxis(angle, Vec3::Forward()));
        return s;
    }
    // Press and release are one Step apart, short enough to count as a tap and without any
    // movement between them.
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Lets a running turn finish (0.15 s).
    void Settle() { Step(12); }
    // Maps an angle to the range from 0 up to 360, negative ones too: -45 gives -45 + 360 = 315. A
    // plain fmod would leave it at -45.
    static float Wrapped(float a) { return a - 360.0f * std::floor(a / 360.0f); }

    TestPlatform platform;
};

// Each case is checked twice, on the angle TapTurnTarget computes and on a real piece tapped
// through Input. Marks lie 45 degrees apart and a turn goes clockwise, towards smaller angles.
// From 35 the mark at 0 is far enough away, but from 5 it is too close to notice, so the turn goes
// on to -45, which is 315.
TEST_F(TapTurnTest, ATapOnTheSelectedPieceTurnsItClockwiseToItsNextMark) {
    struct Case {
        const char* what;
        float start;
        int symmetry;
        float end;
    } cases[] = {
        {"from a mark, one 45-degree step clockwise", 90, 360, 45},
        {"from 0 round to 315", 0, 360, 315},
        {"a square from 45 back onto its edge", 45, 90, 0},
        {"a parallelogram from 135 to 90", 135, 180, 90},
        {"between marks, to the mark before it", 35, 360, 0},
        {"just past a mark, on to the one after (a turn one can see)", 5, 360, 315},
        {"a shape that looks the same at every mark is not turned (the turn is skipped)", 90, 45, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Wrapped(GestureController::TapTurnTarget(c.start, 45, c.symmetry)), Wrapped(c.end), 1e-3);
        Selectable* piece = TurningPiece(c.start, c.symmetry);
        Tap({300, 300}); // selects it
        EXPECT_NEAR(Wrapped(AngleZ(piece)), Wrapped(c.start), 1e-3) << "the selecting tap does not turn";
        Tap({300, 300});
        Settle();
        EXPECT_NEAR(Wrapped(AngleZ(piece)), Wrapped(c.end), 1e-3);
        EXPECT_EQ(Where(piece), (Vec2{300, 300})) << "a tap does not move the piece";
        // The cases share one spot, so the old piece has to be gone before the next one is created
        // there. It also leaves nothing selected, so that the first tap of the next case selects
        // instead of turning.
        Destroy(&piece->sceneObject());
        Step();
    }
}

TEST_F(TapTurnTest, TheTurnIsAShortTweenAndEightTapsComeFullCircle) {
    Selectable* piece = TurningPiece(0, 360);
    Tap({300, 300});
    Tap({300, 300});
    GestureController& gestures = GestureController::For(*runtime);
    EXPECT_TRUE(gestures.isTurning());
    // Read right after the release, with the turn under way. Clockwise from 0 the angle comes down
    // from 360 towards 315, hence the two bounds.
    const float midway = Wrapped(AngleZ(piece));
    EXPECT_GT(midway, 315.5f) << "it has not jumped to the end";
    EXPECT_LT(midway, 359.9f) << "it has started turning";
    Settle();
    EXPECT_FALSE(gestures.isTurning());
    EXPECT_NEAR(Wrapped(AngleZ(piece)), 315, 1e-3);
    for (int i = 0; i < 7; ++i) {
        Tap({300, 300}); // a tap during a turn would first finish it; these wait
        Settle();
    }
    // A full circle may end slightly below 360 or slightly above 0. Shifting by half a degree
    // around the remainder turns 359.99 into -0.01, so both sides compare as close to 0.
    EXPECT_NEAR(std::fmod(Wrapped(AngleZ(piece)) + 0.5f, 360.0f) - 0.5f, 0, 1e-2);
    // A quick second tap finishes the first turn at once and starts the next from its end.
    Tap({300, 300});
    // The first turn is completed to 315 before the second begins, which then ends at 270.
    // Starting from the angle reached midway would miss the marks.
    Tap({300, 300});
    Settle();
    EXPECT_NEAR(Wrapped(AngleZ(piece)), 270, 1e-2);
}

TEST_F(TapTurnTest, DragsLongPressesAndLockedPiecesDoNotTurnAndDropsAndLockedPressesAreReported) {
    Selectable* piece = TurningPiece(90, 360);
    std::vector<std::string> reports;
    piece->onDropped.AddListener([&](Selectable*) { reports.push_back("dropped"); });
    piece->onLockedPress.AddListener([&](Selectable*) { reports.push_back("locked"); });
    // Selects the piece, so the presses that follow act on a selected one and could turn it.
    Tap({300, 300});
    EXPECT_EQ(reports, std::vector<std::string>{}) << "a tap is no drop";

    // A drag of the selected piece moves it and drops it, without a turn.
    Press({300, 300});
    Move({340, 300});
    Release({340, 300});
    Settle();
    EXPECT_NEAR(AngleZ(piece), 90, 1e-3);
    EXPECT_EQ(reports, std::vector<std::string>{"dropped"});

    // A press held longer than a tap does not turn.
    Press({340, 300});
    // These extra frames with the finger held still are what make the press too long for a tap.
    Step(30);
    Release({340, 300});
    Settle();
    EXPECT_NEAR(AngleZ(piece), 90, 1e-3);

    // A piece that has snapped (its selectable locked) ignores taps and reports the press.
    piece->SetEnabled(false);
    Tap({340, 300});
    Tap({340, 300});
    Settle();
    EXPECT_NEAR(AngleZ(piece), 90, 1e-3);
    // Two locked presses give two reports, and there is still a single "dropped": the long press
    // did not move the piece, so it was no drop.
    EXPECT_EQ(reports, (std::vector<std::string>{"dropped", "locked", "locked"}));
}

TEST_F(TapTurnTest, ADraggedPieceStaysInsideTheScreen) {
    // A 100 x 60 outline around the piece's origin, turned a quarter: 60 wide, 100 tall.
    Selectable* piece = Piece("piece", {300, 300});
    // Turned a quarter, the outline reaches 30 sideways and 50 up and down, so the origin may lie
    // between x 30 and 1250 and y 50 and 750. Piece also added a 100 by 100 box, which would stop
    // at x 50; the expected 30 shows that the polygon sets the limit.
    piece->sceneObject().AddComponent<ColliderPolygon>()->points = {{-50, -30}, {50, -30}, {50, 30}, {-50, 30}};
    piece->transform().SetRotation(Quaternion::AngleAxis(90, Vec3::Forward()));
    struct Case {
        const char* what;
        Vec2 finger;
        Vec2 at;
    } cases[] = {
        {"past the left edge", {-200, 300}, {30, 300}},
        {"past the right edge", {1500, 300}, {1250, 300}},
        {"past the top", {600, 1000}, {600, 750}},
        {"past the bottom-left corner", {-10, -10}, {30, 50}},
        {"inside, it follows the finger", {640, 400}, {640, 400}},
    };
    Press({300, 300});
    // One finger stays down through the whole table. The last case shows that running past the
    // edges does not shift the grab offset: back inside, the piece is exactly under the finger
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Move(c.finger);
        EXPECT_NEAR(Where(piece).x, c.at.x, 1e-2);
        EXPECT_NEAR(Where(piece).y, c.at.y, 1e-2);
    }
    Release({640, 400});

    // The safe area, not the whole screen, bounds it.
    platform.display.SetSafeArea(Rect(100, 0, 1080, 800));
    // The safe area starts at x 100, so with 30 to the left of the origin the piece stops at 130
    // instead of 30.
    Press({640, 400});
    Move({0, 400});
    EXPECT_NEAR(Where(piece).x, 130, 1e-2);
    Release({0, 400});
}

TEST_F(TapTurnTest, APressTheUIClaimsPicksNoPieceAndDeselectsNothing) {
    // A back button at the top left claims presses there.
    ScopedConnection claim = UIPressClaim::Set([](Vec2 p) { return p.x < 100 && p.y > 700; });
    Selectable* other = Piece("other", {600, 300});
    Selectable* piece = Piece("piece", {300, 300});
    Press({600, 300});
    Release({600, 300});
    EXPECT_TRUE(other->isSelected());
    // Dropped over the button, the piece lies there...
    Press({300, 300});
    // The claim is asked about where a press begins, so a drag that started elsewhere may carry
    // the piece into the claimed corner.
    Move({50, 750});
    Release({50, 750});
    EXPECT_EQ(Where(piece), (Vec2{50, 750}));
    EXPECT_TRUE(piece->isSelected());
    // Clears the events of the setup, so the check after the claimed press covers that press
    // alone.
    TakeEvents();
    // ...and the next press there is the button's: the piece stays put and selected.
    Press({50, 750});
    Move({200, 600});
    Release({200, 600});
    EXPECT_EQ(Where(piece), (Vec2{50, 750}));
    EXPECT_TRUE(piece->isSelected());
    EXPECT_EQ(TakeEvents(), Events{});
    // Outside the claim the piece is picked as before.
    claim.Disconnect();
    // The same press, move and release as before, now without the claim, carry the piece to (200,
    // 600). That shows the claim was what held it in place.
    Press({50, 750});
    Move({200, 600});
    Release({200, 600});
    EXPECT_EQ(Where(piece), (Vec2{200, 600}));
}
