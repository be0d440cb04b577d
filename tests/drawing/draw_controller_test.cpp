// The drawing board: the move rules, the buttons' states after each action, undo and redo, the
// labels, the growing segment on the real-time clock (also under fast presses), the back key and
// every row of the dialog state machine.

#include "tests/drawing/board_fixture.h"

#include "audio/audio_clip_player.h"
#include "drawing/card_preview.h"
#include "drawing/draw_controller.h"
#include "drawing/draw_list_element.h"
#include "drawing/draw_popup_controller.h"
#include "drawing/line/line_wrapper.h"
#include "engine/core/scene.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "localization/localization.h"
#include "tweens/tween_line_segment.h"

#include <functional>

using namespace Engine;
using DrawingTesting::BoardTest;

namespace {

// Needed although the fixture has the same function: BoardTest is the one name brought in from
// DrawingTesting, and the arguments are Engine and std types, so lookup would not find the other.
std::string Show(const std::vector<Vec2i>& moves) {
    std::string out;
    for (Vec2i c : moves)
        out += (out.empty() ? "" : " ") + DrawController::CoordinateLabel(c);
    return "[" + out + "]";
}

/// n moves alternating A1, B1, …
std::vector<std::string> Zigzag(int n) {
    // Neighbours always differ, so the board refuses none of these as a repeat. The last label
    // depends on n: 59 moves end on A1, 60 on B1.
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(i % 2 == 0 ? "A1" : "B1");
    return out;
}

class DrawControllerTest : public BoardTest {
public:
    /// The board's stacks, labels and main line all tell the same story.
    void ExpectInStep(const std::string& when) {
        SCOPED_TRACE(when);
        const std::vector<Vec2i> moves = Moves();
        // Holds only while no segment is growing, because the main line gets the newest point when
        // its segment is done. Callers let enough frames pass first, or use it after a redo, which
        // draws at once.
        EXPECT_EQ(Show(LinePoints()), Show(moves)) << "the main line is out of step with the moves";
        std::vector<std::string> labels;
        for (Vec2i c : moves)
            labels.push_back(DrawController::CoordinateLabel(c));
        EXPECT_EQ(ListTexts(), labels);
        EXPECT_EQ(CardListTexts(), labels);
    }
};

// ---- Grid helpers and labels ----------------------------------------------------------------

TEST_F(DrawControllerTest, GridIndexAndLabels) {
    StartBoard();
    const std::vector<Ref<UIButton>>& buttons = board->drawButtons;
    EXPECT_EQ(DrawController::GetGridIndexOf(buttons, 5, Button({1, 2})), Vec2i(1, 2));
    EXPECT_EQ(DrawController::GetGridIndexOf(buttons, 5, Button({4, 4})), Vec2i(4, 4));
    // The answer for "not found" is (-1, 0), which is what index -1 gives as i % 5 and i / 5 in
    // C++. Since 0 is a valid row, x is the part that tells.
    EXPECT_EQ(DrawController::GetGridIndexOf(buttons, 5, undo), Vec2i(-1, 0)) << "an absent element";
    EXPECT_EQ(DrawController::GetGridIndexOf(buttons, 5, static_cast<UIButton*>(nullptr)), Vec2i(-1, 0));
    EXPECT_EQ(DrawController::GetGridElement(buttons, 5, {3, 1}), Button({3, 1}));
    // (0, 5) would be index 25, one past the last button at 24.
    EXPECT_EQ(DrawController::GetGridElement(buttons, 5, {0, 5}), nullptr) << "past the list";
    EXPECT_EQ(DrawController::GetGridElement(buttons, 5, {-1, 0}), nullptr);

    struct Row {
        Vec2i c;
        const char* label;
    };
    // The letter comes from x and the digit is y + 1, so (2, 3) reads C4.
    for (const Row& row : {Row{{1, 2}, "B3"}, Row{{4, 4}, "E5"}, Row{{0, 0}, "A1"}, Row{{2, 3}, "C4"}}) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(DrawController::CoordinateLabel(row.c), row.label);
    }
    // A pressed point's label is what both lists show.
    Press("B3");
    EXPECT_EQ(ListTexts(), std::vector<std::string>{"B3"});
    EXPECT_EQ(CardListTexts(), std::vector<std::string>{"B3"});
}

TEST_F(DrawControllerTest, LabelsComeFromTheirColumnsTemplateAndStayInOrder) {
    StartBoard();
    // All three presses fall in one frame. The labels are there at once, while the line still
    // needs time for its last segment, hence the frames before ExpectInStep below.
    PressAll({"C4", "A1", "E5"});
    ASSERT_EQ(list->transform.childCount(), 3);
    EXPECT_EQ(list->transform.GetChild(0)->sceneObject().name, "MoveC");
    EXPECT_EQ(list->transform.GetChild(1)->sceneObject().name, "MoveA");
    EXPECT_EQ(list->transform.GetChild(2)->sceneObject().name, "MoveE");
    ASSERT_EQ(cardList->transform.childCount(), 3);
    EXPECT_EQ(cardList->transform.GetChild(2)->sceneObject().name, "CardE");
    Step(30);
    ExpectInStep("after three presses");
}

// ---- Move rules ------------------------------------------------------------------------------

TEST_F(DrawControllerTest, MoveRules) {
    // Two separate flags, because a press can be refused in two ways: silently, or with a notice
    // and the alert sound.
    struct Row {
        const char* rule;
        std::vector<std::string> before;
        const char* press;
        bool accepted;
        bool notice;
    };
    // Zigzag(60) ends on B1, so C1 meets just the limit while B1 breaks both rules at once; the
    // last row thereby settles which check comes first. Zigzag(59) ends on A1, so C1 is neither a
    // repeat nor too many.
    const std::vector<Row> rows = {
        {"the first point of a drawing is accepted", {}, "C3", true, false},
        {"a repeat of the newest point is refused silently", {"A1"}, "A1", false, false},
        {"an adjacent point is accepted", {"A1"}, "B1", true, false},
        {"a far point is accepted (no adjacency rule)", {"A1"}, "E5", true, false},
        {"an earlier point may be visited again", {"A1", "B1"}, "A1", true, false},
        {"the 60th move is accepted", Zigzag(59), "C1", true, false},
        {"a 61st move shows the too-many-moves notice", Zigzag(60), "C1", false, true},
        {"with 60 moves a repeat of the newest is silent (that check comes first)", Zigzag(60), "B1", false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        StartBoard();
        // No frames in between, so up to 60 moves are made within one frame, and the board has to
        // accept each of them without waiting for the line.
        PressAll(row.before);
        Step(2);
        const size_t before = Moves().size();
        ASSERT_EQ(before, row.before.size());
        Press(row.press);
        // Checked before any frame passes, since the short clip may be over after the 20 frames
        // below.
        EXPECT_EQ(AlertsPlaying(), row.notice ? 1 : 0) << "the alert sounds with the notice";
        // Twenty frames are a third of a second, time for the last segment to finish, which
        // ExpectInStep needs.
        Step(20);
        EXPECT_EQ(Moves().size(), before + (row.accepted ? 1 : 0));
        if (row.accepted) {
            EXPECT_EQ(Moves().back(), At(row.press));
        }
        EXPECT_EQ(PopupShown(), row.notice);
        if (row.notice) {
            EXPECT_EQ(PopupMessage(), "The drawing is full");
            EXPECT_FALSE(popupCancel->activeSelf());
            EXPECT_FALSE(popupPreview->activeSelf());
            // A notice has no action waiting behind it, so OK has nothing to run and the moves
            // must stay as they were.
            board->OnDialogOkButtonPressed();
            EXPECT_FALSE(PopupShown()) << "OK only closes a notice";
            EXPECT_EQ(Moves().size(), before);
        }
        ExpectInStep("after the press");
        Destroy(&board->sceneObject());
        Step();
        // The next row's StartBoard appends its buttons, and Button() would find the destroyed
        // ones first if these were not emptied.
        grid.clear();
        saveSlots.clear();
        loadSlots.clear();
    }
}

TEST_F(DrawControllerTest, AButtonOutsideTheGridIsRefusedWithAnError) {
    StartBoard();
    // A real button that is not in the board's list, then a null one: both must end in the same
    // report, hence the count of 2.
    board->OnDrawButtonPressed(undo);
    board->OnDrawButtonPressed(nullptr);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(
        Log::CountContaining(LogLevel::Error, "[DrawController] The pressed button is not one of the grid's"),
        2);
}

TEST_F(DrawControllerTest, MissingPartsAreReportedAndSkipped) {
    // MakeBoard without a frame, so that the parts are already gone when the board runs its first
    // frame.
    MakeBoard();
    board->listElementTemplates.resize(2); // no templates for columns C, D and E
    board->cardListTransform = Ref<SceneObject>();
    board->tweenLineEffect = Ref<Tweens::TweenLineSegment>();
    board->drawPopupController = Ref<DrawPopupController>();
    board->alertAudioClipPLayer = Ref<AudioClipPlayer>();
    // E5 is index 4 + 5 × 4 = 24, the last one, so cutting the list to 24 removes exactly this
    // button from the board. The fixture's own grid keeps it, and Press can still pass it in
    // below.
    board->drawButtons.resize(24); // E5 is missing
    Step();
    PressAll({"A1", "E1", "C2"}, 2); // the segment is drawn at once without the effect line
    EXPECT_EQ(Show(Moves()), "[A1 E1 C2]");
    EXPECT_EQ(Show(LinePoints()), "[A1 E1 C2]");
    // A1 is in column 0 and has a template; E1 and C2 are in columns 4 and 2, past the two that
    // are left. The card list has no parent, so none of its labels can be made.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A1", "<none>", "<none>"}));
    EXPECT_EQ(CardListTexts(), (std::vector<std::string>{"<none>", "<none>", "<none>"}));
    Press("E5"); // not one of the (24) grid buttons
    EXPECT_EQ(Moves().size(), 3u);
    // Three moves are on the board, so this has to ask. It accounts for the single "no popup"
    // report counted at the end.
    board->OnNewDrawButtonPressed(); // asks, but there is no popup
    board->OnUndoButtonPressed();
    board->OnUndoButtonPressed();
    board->OnRedoButtonPressed();
    // Three moves less two undone plus one redone leave A1 and E1.
    EXPECT_EQ(Show(Moves()), "[A1 E1]");
    EXPECT_EQ(Show(LinePoints()), "[A1 E1]");
    // A label that could not be made still takes a place in its list, so that undo and redo remove
    // and add the right entries.
    EXPECT_EQ(board->drawListElements.size(), 2u);
    EXPECT_EQ(board->cardDrawListElements.size(), 2u);
    // E1 is put on the list twice, by its press and by the redo, so the test asks for at least one
    // report and not for an exact number.
    EXPECT_GT(Log::CountContaining(LogLevel::Error,
                                   "[DrawController] There is no label template for the move list label E1"),
              0);
    EXPECT_GT(Log::CountContaining(LogLevel::Error,
                                   "[DrawController] There is no parent for the card list label A1"),
              0);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[DrawController] There is no popup"), 1);
}

// ---- Button states ---------------------------------------------------------------------------

TEST_F(DrawControllerTest, ButtonStatesAfterEachAction) {
    StartBoard();
    // The rows are one continuous story on a single board: each starts from what the row before
    // left behind, so their order matters and a new row shifts the expectations after it.
    struct Row {
        const char* action;
        std::function<void()> act;
        // New drawing and save do not follow from the number of moves alone: with just A1 they are
        // off after the first press but on after an undo or redo that leads there. Export stays on
        // once the second press has enabled it, even when the board is empty again.
        bool undoOn, redoOn, newOn, saveOn, exportOn;
        std::vector<Vec2i> moves;
    };
    // Before the first frame every button had its scene-data state: all on, export off.
    const std::vector<Row> rows = {
        {"the empty board", [] {}, false, false, false, false, false, {}},
        {"the first press enables undo only", [&] { Press("A1"); }, true, false, false, false, false,
         Path({"A1"})},
        {"the second press enables new drawing, save and export", [&] { Press("E5"); }, true, false, true,
         true, true, Path({"A1", "E5"})},
        {"undo to one move", [&] { board->OnUndoButtonPressed(); }, true, true, true, true, true,
         Path({"A1"})},
        {"undo to none", [&] { board->OnUndoButtonPressed(); }, false, true, false, false, true, {}},
        {"undo on an empty board does nothing",
         [&] { board->OnUndoButtonPressed(); },
         false,
         true,
         false,
         false,
         true,
         {}},
        {"redo with a move left to redo", [&] { board->OnRedoButtonPressed(); }, true, true, true, true, true,
         Path({"A1"})},
        {"redo of the last undone move", [&] { board->OnRedoButtonPressed(); }, true, false, true, true, true,
         Path({"A1", "E5"})},
        {"redo with nothing to redo does nothing", [&] { board->OnRedoButtonPressed(); }, true, false, true,
         true, true, Path({"A1", "E5"})},
        {"undo then a press empties the redo stack",
         [&] {
             // Starts from A1 E5. The undo puts E5 on the redo stack, and the press of C3 must
             // throw it away, which leaves A1 C3 and nothing to redo.
             board->OnUndoButtonPressed();
             Press("C3");
         },
         true, false, true, true, true, Path({"A1", "C3"})},
        {"a confirmed new drawing leaves export on",
         [&] {
             // The board holds moves, so the first call only asks and OK does the clearing. Undo
             // and redo both end up off, so neither stack may survive.
             board->OnNewDrawButtonPressed();
             board->OnDialogOkButtonPressed();
         },
         false,
         false,
         false,
         false,
         true,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        row.act();
        // Lets a segment started by the action finish, because ExpectInStep compares the finished
        // line.
        Step(20);
        EXPECT_EQ(undo->interactable(), row.undoOn) << "undo";
        EXPECT_EQ(redo->interactable(), row.redoOn) << "redo";
        EXPECT_EQ(newDraw->interactable(), row.newOn) << "new drawing";
        EXPECT_EQ(save->interactable(), row.saveOn) << "save panel";
        EXPECT_EQ(exportButton->interactable(), row.exportOn) << "export";
        EXPECT_EQ(Show(Moves()), Show(row.moves));
        // Exactly the newest move's grid button is locked; none on an empty board.
        const std::vector<Vec2i> locked =
            row.moves.empty() ? std::vector<Vec2i>{} : std::vector<Vec2i>{row.moves.back()};
        EXPECT_EQ(Show(LockedGridPoints()), Show(locked));
        ExpectInStep(row.action);
        // Ties the button to the data: redo may be pressed exactly when the redo stack holds
        // something.
        EXPECT_TRUE(board->redoCoordinates.empty() == !row.redoOn);
    }
}

TEST_F(DrawControllerTest, UndoAndRedoStacks) {
    StartBoard();
    // Thirty frames after each press, so no segment is still growing when the undos start.
    PressAll({"A1", "B2", "C3", "D4"}, 30);
    board->OnUndoButtonPressed();
    board->OnUndoButtonPressed();
    EXPECT_EQ(Show(Moves()), Show(Path({"A1", "B2"})));
    // The end of the vector is the top of the stack. D4 was undone first and lies below C3, so the
    // next redo brings back C3 and leaves D4.
    EXPECT_EQ(Show(board->redoCoordinates), Show(Path({"D4", "C3"}))) << "top = most recently undone";
    Step();
    ExpectInStep("after two undos");
    board->OnRedoButtonPressed();
    EXPECT_EQ(Show(Moves()), Show(Path({"A1", "B2", "C3"})));
    EXPECT_EQ(Show(board->redoCoordinates), Show(Path({"D4"})));
    // Redo draws at once: no growing segment.
    EXPECT_FALSE(board->IsDrawingLinePoint());
    EXPECT_FALSE(effect->sceneObject().activeSelf());
    ExpectInStep("right after the redo");
    Step(2);
    // Undone labels are gone from both lists at the end of the frame.
    EXPECT_EQ(list->transform.childCount(), 3);
    EXPECT_EQ(cardList->transform.childCount(), 3);
}

// ---- The growing segment -----------------------------------------------------------------------

TEST_F(DrawControllerTest, AThousandUnitMoveGrowsForAFifthOfASecondOfRealTime) {
    StartBoard();
    // On scaled time the 0.2 s segment would take 0.8 s, about 48 frames, and would still be
    // growing at the check after 13.
    runtime->SetTimeScale(0.25f); // real time, whatever the time scale
    Press("A1");
    EXPECT_FALSE(board->IsDrawingLinePoint()) << "the first point is never animated";
    // The first point has no predecessor to grow from, so it goes straight into the line.
    EXPECT_EQ(mainLine->Count(), 1);
    Press("E1"); // 1000 units to the right
    EXPECT_TRUE(board->IsDrawingLinePoint());
    EXPECT_TRUE(effect->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(effect->duration, 0.2f);
    EXPECT_EQ(effect->from, Vec2(0, 0));
    EXPECT_EQ(effect->to, Vec2(1000, 0));
    EXPECT_EQ(mainLine->Count(), 1) << "the main line waits for the segment";
    // At 60 frames a second the 0.2 s end exactly with frame 12. The test looks at 11 frames
    // (0.183 s) and 13 (0.217 s) and leaves out the frame on the boundary, where rounding could
    // decide.
    Step(11);
    EXPECT_TRUE(board->IsDrawingLinePoint()) << "still growing after 11 frames (0.183 s)";
    Step(2);
    EXPECT_FALSE(board->IsDrawingLinePoint()) << "done within 13 frames";
    EXPECT_FALSE(effect->sceneObject().activeSelf());
    // The finished segment adds two flat points to the first one: its end, and the newest point
    // standing alone.
    EXPECT_EQ(mainLine->Count(), 3);
    ExpectInStep("after the segment");
}

TEST_F(DrawControllerTest, FastPressesKeepTheLineInStepWithTheMoves) {
    StartBoard();
    // One board goes through all rows in order. With framesAfter at 0 the next action falls into
    // the same frame as this one.
    struct Row {
        const char* action;
        std::function<void()> act;
        int framesAfter;
    };
    const std::vector<Row> rows = {
        {"a first press", [&] { Press("A1"); }, 0},
        {"a press", [&] { Press("E5"); }, 1},
        {"a press one frame later, while the segment grows", [&] { Press("A5"); }, 0},
        {"a press in the same frame", [&] { Press("E1"); }, 2},
        {"undo while the segment grows", [&] { board->OnUndoButtonPressed(); }, 0},
        {"a press after the undo", [&] { Press("C3"); }, 1},
        {"undo again mid-animation", [&] { board->OnUndoButtonPressed(); }, 1},
        {"redo", [&] { board->OnRedoButtonPressed(); }, 0},
        {"a press, then redo is refused (nothing to redo)",
         [&] {
             // The redo in the row before took back C3, the last undone move, so there is nothing
             // left and the second call must change nothing.
             Press("B2");
             board->OnRedoButtonPressed();
         },
         1},
        {"undo twice in one frame mid-animation",
         [&] {
             // Takes back B2 and then C3, which leaves A1 E5 A5 on the board and C3 on top of B2
             // on the redo stack.
             board->OnUndoButtonPressed();
             board->OnUndoButtonPressed();
         },
         0},
        {"redo mid-nothing", [&] { board->OnRedoButtonPressed(); }, 0},
        {"a press then redo in one frame",
         [&] {
             // The row before redid C3 and left B2 on the redo stack. D2 has to empty that stack,
             // so the redo finds nothing and the moves are A1 E5 A5 C3 D2.
             Press("D2");
             board->OnRedoButtonPressed();
         },
         0},
        {"a new drawing mid-animation",
         [&] {
             // A2 is still growing when OK clears the board; the segment must not add its point to
             // the emptied line later.
             Press("A2");
             board->OnNewDrawButtonPressed();
             board->OnDialogOkButtonPressed();
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        row.act();
        // The finished part of the line plus a growing segment make up the moves.
        std::vector<Vec2i> drawn = LinePoints();
        // At most the newest move may be missing from the line. A press during a growing segment
        // therefore has to put the earlier point in place first: when A5 is pressed while E5
        // grows, the line must already read A1 E5.
        if (board->IsDrawingLinePoint())
            drawn.push_back(board->currentCoordinates.back());
        EXPECT_EQ(Show(drawn), Show(Moves()));
        Step(row.framesAfter);
    }
    Step(30);
    ExpectInStep("once everything has settled");
    // Covers the whole sequence: a refused redo is silent, and no interrupted segment leaves an
    // error behind.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[DrawController]"), 0);
}

TEST_F(DrawControllerTest, HidingTheBoardMidAnimationStillDrawsThePoint) {
    StartBoard();
    PressAll({"A1", "E5"});
    // Stops the test if nothing is growing, since hiding the board would then prove nothing.
    ASSERT_TRUE(board->IsDrawingLinePoint());
    board->sceneObject().SetActive(false);
    EXPECT_FALSE(board->IsDrawingLinePoint());
    // No frame has passed since the board was hidden, so the point must be drawn by the hiding
    // itself; a hidden board could not count on a later frame to finish the segment.
    EXPECT_EQ(mainLine->Count(), 3);
}

// ---- The move list's scroll view ---------------------------------------------------------------

TEST_F(DrawControllerTest, TheMoveListScrollsToItsEndAFrameAfterEachMoveAndTheScrollButtonsMoveIt) {
    StartBoard();
    // A 300 × 200 view over a 1000-high list, its top at the view's top.
    SceneObject* frame = SceneObject::Create("Scroll");
    auto* frameRect = frame->AddComponent<UIRect>();
    frameRect->SetSizeDelta({300, 200});
    auto* view = frame->AddComponent<ScrollView>();
    SceneObject* viewportObject = SceneObject::Create("Viewport");
    viewportObject->transform.SetParent(&frame->transform, false);
    auto* viewport = viewportObject->AddComponent<UIRect>();
    // Stretched over its parent, so the viewport takes the frame's 300 × 200.
    viewport->SetAnchors({0, 0}, {1, 1});
    SceneObject* contentObject = SceneObject::Create("Content");
    contentObject->transform.SetParent(&viewportObject->transform, false);
    auto* content = contentObject->AddComponent<UIRect>();
    // Anchor and pivot both lie at the top edge, so the list hangs from the top of the view, and
    // its y grows as it scrolls towards the end. The checks on anchoredPosition below depend on
    // this sign.
    content->SetAnchors({0.5f, 1}, {0.5f, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({300, 1000});
    view->SetViewport(viewport);
    view->SetContent(content);
    view->SetHorizontal(false);
    view->SetMovementType(MovementType::Clamped);
    board->scrollRect = Ref<ScrollView>(view);
    Step();

    struct Row {
        const char* action;
        std::function<void()> act;
    };
    const std::vector<Row> rows = {
        {"a press", [&] { Press("A1"); }},
        {"another press", [&] { Press("D4"); }},
        {"undo", [&] { board->OnUndoButtonPressed(); }},
        {"redo", [&] { board->OnRedoButtonPressed(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // Back to the top (1 is the top, 0 the bottom), so that each action has to do its own
        // scrolling and cannot pass on the position the last one left.
        view->SetVerticalNormalizedPosition(1);
        row.act();
        // The scroll waits for the next frame, so a caller that reads the position right after a
        // move still sees the old one.
        EXPECT_NEAR(view->verticalNormalizedPosition(), 1, 1e-4f) << "not in the same frame";
        Step();
        EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-4f) << "the bottom end, one frame later";
    }

    // The rows above left the list at its end, where it is clamped and could not move any further
    // down.
    view->SetVerticalNormalizedPosition(1);
    Step();
    const float top = content->anchoredPosition().y;
    board->OnScrollDownButtonPressed();
    EXPECT_EQ(board->scrollVelocity, 500);
    // Six frames are 0.1 s, so 500 units a second give about 50 units. The tolerance of 10 allows
    // for a little more than one frame, which is 8.3 units.
    Step(6);
    EXPECT_NEAR(content->anchoredPosition().y - top, 50, 10) << "about 500 units a second while held";
    board->OnScrollDownButtonReleased();
    EXPECT_EQ(board->scrollVelocity, 0);
    EXPECT_EQ(view->velocity(), Vec2(0, 0)) << "release stops the list at once";
    // Taken after the release and compared ten frames later, which shows that the list does not
    // glide on.
    const float stopped = content->anchoredPosition().y;
    Step(10);
    EXPECT_NEAR(content->anchoredPosition().y, stopped, 1e-3f);
    board->OnScrollUpButtonPressed();
    // The same speed with the opposite sign: a negative value moves the list back towards its top.
    EXPECT_EQ(board->scrollVelocity, -500);
    Step(3);
    EXPECT_LT(content->anchoredPosition().y, stopped);
    board->OnScrollUpButtonReleased();
    EXPECT_EQ(view->velocity(), Vec2(0, 0));
}

// ---- Back key and home -------------------------------------------------------------------------

TEST_F(DrawControllerTest, BackKeyPrecedence) {
    // The flags describe the state before the key is pressed, and expect selects the group of
    // checks below. A row with popupShown also needs moves, because the popup is opened by asking
    // for a new drawing, which an empty board does not ask about.
    struct Row {
        const char* situation;
        bool savePanel, loadPanel, popupShown, moves;
        const char* expect; // "panel closed", "popup closed", "home", "asks"
    };
    const std::vector<Row> rows = {
        {"the save panel with a dialog shown closes the panel, not the dialog", true, false, true, true,
         "panel closed"},
        {"the load panel closes", false, true, false, false, "panel closed"},
        {"a dialog alone closes", false, false, true, true, "popup closed"},
        {"the board alone, empty, goes home", false, false, false, false, "home"},
        {"the board alone, with moves, asks first", false, false, false, true, "asks"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        std::vector<std::string> loads;
        // Notes the scene asked for and returns none, so the test can see the request while no
        // other scene takes the board's place.
        runtime->SetSceneProvider([&](std::string_view name, std::string& error) -> std::unique_ptr<Scene> {
            loads.emplace_back(name);
            error = "not in this test";
            return nullptr;
        });
        StartBoard();
        if (row.moves)
            PressAll({"A1", "B1"});
        if (row.savePanel)
            board->OnShowSaveButtonPressed();
        if (row.loadPanel)
            board->OnShowLoadButtonPressed();
        if (row.popupShown)
            board->OnNewDrawButtonPressed(); // asks: the board has moves
        Step();
        PressKey(KeyCode::Escape);
        // Gives the key press a frame to be handled and one more for a scene request to come
        // through.
        Step(2);
        const std::string expect = row.expect;
        // Holds for all rows: whatever the key did, both panels are closed and the drawing grid is
        // visible.
        EXPECT_EQ(saveGrid->activeSelf() || loadGrid->activeSelf(), false);
        EXPECT_EQ(drawGrid->activeSelf(), true);
        if (expect == "panel closed") {
            EXPECT_EQ(PopupShown(), row.popupShown) << "the dialog stays";
            EXPECT_TRUE(loads.empty());
        } else if (expect == "popup closed") {
            EXPECT_FALSE(PopupShown());
            // Closing the dialog with the key counts as cancel, so the waiting action must be
            // dropped too; otherwise a later OK on some other dialog would run it.
            EXPECT_FALSE(board->waitForNewDrawConfirm);
            EXPECT_EQ(Moves().size(), 2u);
            EXPECT_TRUE(loads.empty());
        } else if (expect == "home") {
            // This is the scene name the board has when nothing else is set; the next test
            // replaces it.
            EXPECT_EQ(loads, std::vector<std::string>{"MainMenu"});
        } else {
            EXPECT_TRUE(PopupShown());
            // The key takes the same way as the home button, so a drawing is not lost without a
            // question.
            EXPECT_TRUE(board->waitForGoToMainPageConfirm);
            EXPECT_TRUE(loads.empty());
        }
        Destroy(&board->sceneObject());
        Step();
        grid.clear();
        saveSlots.clear();
        loadSlots.clear();
    }
}

TEST_F(DrawControllerTest, HomeAsksWhenTheBoardHoldsMovesAndCancelKeepsIt) {
    std::vector<std::string> loads;
    runtime->SetSceneProvider([&](std::string_view name, std::string&) -> std::unique_ptr<Scene> {
        loads.emplace_back(name);
        return nullptr;
    });
    StartBoard();
    // Set after the first frame, so the board has to read the name when it goes home and not keep
    // an earlier copy.
    board->mainMenuSceneName = "Menu2";
    PressAll({"A1", "C2"});
    board->OnHomeButtonPressed();
    EXPECT_TRUE(PopupShown());
    board->OnDialogCloseButtonPressed();
    // A few frames, so that a load which was merely delayed by the cancel would show up in the
    // list.
    Step(3);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(Moves().size(), 2u);
    board->OnHomeButtonPressed();
    board->OnDialogOkButtonPressed();
    Step(3);
    EXPECT_EQ(loads, std::vector<std::string>{"Menu2"});
    // Both flags are used up after going home; one left set could send a later dialog home without
    // asking.
    EXPECT_FALSE(board->goToMainPageConfirmed);
    EXPECT_FALSE(board->waitForGoToMainPageConfirm);
}

// ---- The dialog state machine ------------------------------------------------------------------

TEST_F(DrawControllerTest, EveryConfirmableActionAsksAndOkRunsIt) {
    // Each row is one action that needs an answer. prepare builds a board in which the action has
    // to ask, ask triggers it, and ran tells from the outside whether it took place, so ran must
    // be false until OK.
    struct Row {
        const char* action;
        std::function<void(BoardTest&)> prepare;
        std::function<void(DrawController&)> ask;
        // Pointers to members, so that one loop can check a different pair of flags for each row
        // through board->*row.waitFlag.
        bool DrawController::*waitFlag;
        bool DrawController::*confirmedFlag;
        bool title;
        const char* message;
        bool preview;
        bool popupStaysAfterOk;
        std::function<bool(BoardTest&)> ran;
    };
    const std::vector<Row> rows = {
        {"save into a slot that holds a drawing",
         [](BoardTest& t) {
             // Stored before StartBoard, because the board reads its slots in the first frame. The
             // slot holds two moves and the board three, so a size of 3 proves that the slot was
             // replaced.
             t.StoreSlot(0, t.Path({"A1", "B1"}));
             t.StartBoard();
             t.PressAll({"C1", "C2", "C3"});
             t.board->OnShowSaveButtonPressed();
             t.board->OnSaveSlotPressed(t.saveSlots[0]);
         },
         [](DrawController& b) { b.OnSaveButtonPressed(); }, &DrawController::waitForSaveConfirm,
         &DrawController::saveConfirmed, true, "Replace the drawing in this slot?", false, false,
         [](BoardTest& t) { return t.board->saveSlots[0].size() == 3; }},
        {"home with moves",
         [](BoardTest& t) {
             t.StartBoard();
             t.PressAll({"C1", "C2"});
         },
         [](DrawController& b) { b.OnHomeButtonPressed(); }, &DrawController::waitForGoToMainPageConfirm,
         &DrawController::goToMainPageConfirmed, true, "The drawing will be lost", false, false,
         [](BoardTest& t) { return t.homeLoads == 1; }},
        {"new drawing with moves",
         [](BoardTest& t) {
             t.StartBoard();
             t.PressAll({"C1", "C2"});
         },
         [](DrawController& b) { b.OnNewDrawButtonPressed(); }, &DrawController::waitForNewDrawConfirm,
         &DrawController::newDrawConfirmed, true, "The drawing will be lost", false, false,
         [](BoardTest& t) { return t.board->currentCoordinates.empty(); }},
        {"load with moves on the board",
         [](BoardTest& t) {
             // Four stored moves against two on the board, so the number of moves shows whether
             // the load took place.
             t.StoreSlot(4, t.Path({"E1", "E2", "E3", "E4"}));
             t.StartBoard();
             t.PressAll({"C1", "C2"});
             // No load slot is pressed here: the test counts on the panel opening with slot 4, the
             // one slot with a drawing, already chosen.
             t.board->OnShowLoadButtonPressed();
         },
         [](DrawController& b) { b.OnLoadButtonPressed(); }, &DrawController::waitForLoadConfirm,
         &DrawController::loadConfirmed, true, "The drawing will be lost", false, false,
         [](BoardTest& t) { return t.board->currentCoordinates.size() == 4; }},
        {"export (always asks, shows the preview, no title)",
         [](BoardTest& t) {
             t.StartBoard();
             t.PressAll({"C1", "C2"});
         },
         [](DrawController& b) { b.OnExportButtonPressed(); }, &DrawController::waitForExportConfirm,
         &DrawController::exportConfirmed, false, "Save the picture?", true, true,
         [](BoardTest&) { return Log::CountContaining(LogLevel::Error, "[DrawExporter]") == 1; }},
    };
    for (const Row& row : rows) {
        // Both answers get a newly built board, as OK changes the moves or the slot that the
        // cancel case compares.
        for (bool confirm : {true, false}) {
            SCOPED_TRACE(std::string(row.action) + (confirm ? ", then OK" : ", then cancel"));
            homeLoads = 0;
            // Counts in the fixture's member and not in a local, because the home row's ran
            // function is given nothing but the fixture.
            runtime->SetSceneProvider([this](std::string_view, std::string&) -> std::unique_ptr<Scene> {
                ++homeLoads;
                return nullptr;
            });
            row.prepare(*this);
            // The row is recognised by the start of its text, so renaming the export row would
            // leave the board without an exporter and change what OK does.
            if (std::string(row.action).starts_with("export"))
                AttachStandInExporter();
            Step();
            const std::vector<Vec2i> movesBefore = Moves();
            row.ask(*board);
            EXPECT_TRUE(PopupShown());
            EXPECT_EQ(AlertsPlaying(), 1);
            EXPECT_EQ(popupTitle->sceneObject().activeSelf(), row.title);
            if (row.title) {
                EXPECT_EQ(std::string(popupTitle->text()), "Careful");
            }
            EXPECT_EQ(PopupMessage(), row.message);
            EXPECT_TRUE(popupCancel->activeSelf()) << "a question can be cancelled";
            EXPECT_EQ(popupPreview->activeSelf(), row.preview);
            EXPECT_TRUE(board->*row.waitFlag);
            // Also guards the table itself: a row whose preparation already fulfils ran would
            // prove nothing after OK.
            EXPECT_FALSE(row.ran(*this)) << "nothing happens before the answer";
            if (confirm) {
                board->OnDialogOkButtonPressed();
                Step(3);
                EXPECT_TRUE(row.ran(*this)) << "OK runs the action";
                // True for export alone, where the popup is still open after OK; the other actions
                // close it.
                EXPECT_EQ(PopupShown(), row.popupStaysAfterOk);
            } else {
                board->OnDialogCloseButtonPressed();
                Step(3);
                EXPECT_FALSE(row.ran(*this)) << "cancel runs nothing";
                EXPECT_FALSE(PopupShown());
                EXPECT_EQ(Show(Moves()), Show(movesBefore)) << "cancel keeps the board";
            }
            // Checked after both answers, so neither OK nor cancel may leave an action waiting for
            // the next dialog.
            EXPECT_FALSE(board->*row.waitFlag);
            EXPECT_FALSE(board->*row.confirmedFlag) << "the action clears its confirmed flag";
            Destroy(&board->sceneObject());
            Step();
            // A slot stored by one row would otherwise be read by the next board, and the export
            // row expects exactly one exporter error in the captured log.
            settings->DeleteAll();
            Log::ClearCapture();
            grid.clear();
            saveSlots.clear();
            loadSlots.clear();
        }
    }
}

TEST_F(DrawControllerTest, OkRunsTheFirstPendingActionAndCancelClearsEveryWaitFlag) {
    using Flag = bool DrawController::*;
    // In OK's order: save, home, new drawing, load, export.
    const std::vector<std::pair<const char*, Flag>> order = {
        {"save", &DrawController::waitForSaveConfirm},
        {"home", &DrawController::waitForGoToMainPageConfirm},
        {"new drawing", &DrawController::waitForNewDrawConfirm},
        {"load", &DrawController::waitForLoadConfirm},
        {"export", &DrawController::waitForExportConfirm},
    };
    int homeCalls = 0;
    runtime->SetSceneProvider([&](std::string_view, std::string&) -> std::unique_ptr<Scene> {
        ++homeCalls;
        return nullptr;
    });
    StartBoard();
    // Neighbouring pairs are enough to prove the whole order: save before home, home before new
    // drawing, new drawing before load, load before export. The condition first + 1 < size stops
    // at the fourth pair.
    for (size_t first = 0; first + 1 < order.size(); ++first) {
        SCOPED_TRACE(std::string(order[first].first) + " before " + order[first + 1].first);
        // Sets the flags directly, because two questions cannot be made to wait at once by the
        // normal way of asking one after the other and answering.
        board->*order[first].second = true;
        board->*order[first + 1].second = true;
        board->OnDialogOkButtonPressed();
        EXPECT_FALSE(board->*order[first].second) << "OK took the first pending action";
        EXPECT_TRUE(board->*order[first + 1].second) << "the later one still waits";
        // Dropped by hand, so that the later action neither runs nor disturbs the next pair.
        board->*order[first + 1].second = false;
        board->OnDialogCloseButtonPressed();
    }
    Step(2);
    // Home is first in just one pair. In the save pair it comes second and its flag is cleared
    // before it can run, hence one call and not two.
    EXPECT_EQ(homeCalls, 1) << "the home row went home, with an empty board at once";

    for (const auto& [name, flag] : order)
        board->*flag = true;
    board->OnDialogCloseButtonPressed();
    for (const auto& [name, flag] : order) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(board->*flag) << "cancel clears every wait flag";
    }
    // OK without anything pending only closes the popup.
    board->ShowDialog("WarningTitle", "MaxMovesMessage", false, false);
    board->OnDialogOkButtonPressed();
    EXPECT_FALSE(PopupShown());
}

TEST_F(DrawControllerTest, ExportNotices) {
    // No exporter is attached in this test, which is what leads OK into the failure notice.
    StartBoard();
    PressAll({"A1", "B2", "C3"});
    board->OnExportButtonPressed();
    // The card shows the drawing before the question opens.
    EXPECT_EQ(PreviewPoints(card->lineDrawer.Get()), (std::vector<Vec2>{{0, 0}, {10, 10}, {20, 20}}));
    // Without an exporter OK reports the failure in the same popup.
    board->OnDialogOkButtonPressed();
    // The question's popup is used again for the notice, so it has to change fully: the title
    // comes on and the cancel button goes off.
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupMessage(), "The picture could not be saved");
    EXPECT_TRUE(popupTitle->sceneObject().activeSelf());
    EXPECT_FALSE(popupCancel->activeSelf());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[DrawController] There is no exporter"), 1);

    // Called directly in place of an exporter that reports success. It follows the failure notice,
    // so the title shown there must be switched off again.
    board->ShowExportDoneDialog(true);
    EXPECT_EQ(PopupMessage(), "Picture saved");
    EXPECT_FALSE(popupTitle->sceneObject().activeSelf()) << "the done notice has no title";
    EXPECT_FALSE(popupCancel->activeSelf());
    EXPECT_FALSE(popupPreview->activeSelf());
    board->OnDialogOkButtonPressed();
    EXPECT_FALSE(PopupShown());
}

TEST_F(DrawControllerTest, PopupTextsWrapFromTheRightInARightToLeftLanguage) {
    StartBoard();
    // Right to left comes first, so the second round shows that the labels are set back and do not
    // keep the earlier direction.
    for (bool rightToLeft : {true, false}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        Orvale::Utilities::Localization::IsRTL(rightToLeft);
        // The second round adds to the same board, giving A1 B2 A1 B2. No press repeats the newest
        // point, so all are accepted and home has moves to ask about.
        PressAll({"A1", "B2"});
        board->OnHomeButtonPressed();
        ASSERT_TRUE(PopupShown());
        EXPECT_EQ(popupTitle->rightToLeftLines(), rightToLeft);
        EXPECT_EQ(popupMessage->rightToLeftLines(), rightToLeft);
        board->OnDialogCloseButtonPressed();
    }
    // The setting is static and outlives the board, so it is put back for the tests that run
    // afterwards.
    Orvale::Utilities::Localization::IsRTL(false);
}

} // namespace
