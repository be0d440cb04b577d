// The save slots: the stored format key by key, stale keys, missing keys, a damaged store, the
// two panels' preselection rules, saving and loading through the board, and the slot previews.

#include "tests/drawing/board_fixture.h"

#include "drawing/draw_controller.h"
#include "drawing/line/line_wrapper.h"
#include "drawing/save_slot_button.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"

#include <climits>
#include <functional>

using namespace Engine;
using DrawingTesting::BoardTest;
using DrawingTesting::Show;

namespace {

class SaveSlotsTest : public BoardTest {
public:
    /// Index of the chosen slot in a panel's buttons, or −1.
    int Chosen(const std::vector<SaveSlotButton*>& panel) const {
        // Compares pointers. A slot chosen on the other panel is not in this list and gives −1,
        // just as no choice does.
        for (size_t i = 0; i < panel.size(); ++i)
            if (board->lastSaveSlotPressed.Get() == panel[i])
                return static_cast<int>(i);
        return -1;
    }
    /// The slots whose highlight shows.
    static std::vector<int> Highlighted(const std::vector<SaveSlotButton*>& panel) {
        // Returns every highlighted index instead of the first, so two slots highlighted at once
        // fail a comparison with a single one.
        std::vector<int> out;
        for (size_t i = 0; i < panel.size(); ++i)
            if (panel[i]->selectedImage->enabled())
                out.push_back(static_cast<int>(i));
        return out;
    }
    // Indices of the slots whose button can be pressed, in ascending order.
    static std::vector<int> Interactable(const std::vector<SaveSlotButton*>& panel) {
        std::vector<int> out;
        for (size_t i = 0; i < panel.size(); ++i)
            if (panel[i]->Button()->interactable())
                out.push_back(static_cast<int>(i));
        return out;
    }
    /// Draws `labels` and saves them into `slot` through the save panel, confirming an overwrite.
    void SaveThrough(int slot, const std::vector<std::string>& labels) {
        // The order matters: the board is emptied before drawing, and the slot is pressed after
        // the panel opens because opening it preselects a slot of its own.
        board->CreateNewGrid();
        PressAll(labels);
        board->OnShowSaveButtonPressed();
        board->OnSaveSlotPressed(saveSlots[static_cast<size_t>(slot)]);
        board->OnSaveButtonPressed();
        // The question comes only for a slot that already holds a drawing; in that case nothing is
        // saved until OK is pressed.
        if (board->waitForSaveConfirm)
            board->OnDialogOkButtonPressed();
    }
    /// The marker positions of moves, as the previews draw them.
    static std::vector<Vec2> MarkerPoints(const std::vector<Vec2i>& moves) {
        // The markers stand 10 units apart with A1 at the origin, so C3, which is (2, 2), becomes
        // (20, 20).
        std::vector<Vec2> out;
        for (Vec2i c : moves)
            out.push_back({10.0f * static_cast<float>(c.x), 10.0f * static_cast<float>(c.y)});
        return out;
    }
};

// ---- Stored format ---------------------------------------------------------------------------

TEST_F(SaveSlotsTest, TheKeyPrefixEndsWithTheCombiningDoubleAcute) {
    // These bytes are part of the stored keys. Any change to them, even one that looks the same on
    // screen, would leave existing drawings under keys the game no longer reads.
    const std::string_view prefix = DrawController::kSaveSlotsPrefix;
    ASSERT_EQ(prefix.size(), 26u) << "24 ASCII characters and the two bytes of U+030B";
    EXPECT_EQ(prefix.substr(0, 24), "DrawController.saveSlots");
    // The cast is needed because char may be signed, and 0xCC would then compare as a negative
    // number.
    EXPECT_EQ(static_cast<unsigned char>(prefix[24]), 0xCC);
    EXPECT_EQ(static_cast<unsigned char>(prefix[25]), 0x8B);
    EXPECT_EQ(DrawController::SlotCountKey(3), "DrawController.saveSlots\xCC\x8B[3]");
    EXPECT_EQ(DrawController::SlotXKey(3, 7), "DrawController.saveSlots\xCC\x8B[3][7].x");
    // Indices are written in plain decimal without padding. The highest slot is 15, and 59 is the
    // last move of a full drawing of 60.
    EXPECT_EQ(DrawController::SlotYKey(15, 59), "DrawController.saveSlots\xCC\x8B[15][59].y");
}

TEST_F(SaveSlotsTest, ASaveWritesEverySlotKeyByKey) {
    StartBoard();
    // The letter gives x and the digit minus one gives y, so these are (0, 0), (2, 2) and (4, 4).
    SaveThrough(0, {"A1", "C3", "E5"});
    struct Row {
        const char* key;
        int value;
    };
    // The count, then x and y of each move in drawing order.
    const std::vector<Row> rows = {
        {"DrawController.saveSlots\xCC\x8B[0]", 3},      {"DrawController.saveSlots\xCC\x8B[0][0].x", 0},
        {"DrawController.saveSlots\xCC\x8B[0][0].y", 0}, {"DrawController.saveSlots\xCC\x8B[0][1].x", 2},
        {"DrawController.saveSlots\xCC\x8B[0][1].y", 2}, {"DrawController.saveSlots\xCC\x8B[0][2].x", 4},
        {"DrawController.saveSlots\xCC\x8B[0][2].y", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(settings->HasKey(row.key));
        // The default of −1 keeps a missing key apart from a stored 0, which is a real coordinate.
        EXPECT_EQ(settings->GetInt(row.key, -1), row.value);
    }
    EXPECT_FALSE(settings->HasKey("DrawController.saveSlots\xCC\x8B[0][3].x"));
    EXPECT_FALSE(settings->HasKey("DrawController.saveSlots[0]")) << "never without the accent";
    // Every save writes all 16 counts, the empty slots' as 0.
    for (int i = 1; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(settings->HasKey(DrawController::SlotCountKey(i)));
        EXPECT_EQ(settings->GetInt(DrawController::SlotCountKey(i), -1), 0);
    }
    // The board keeps its moves, and both panels show the new drawing.
    EXPECT_EQ(Show(Moves()), Show(Path({"A1", "C3", "E5"})));
    EXPECT_EQ(PreviewPoints(saveSlots[0]->lineDrawer.Get()), MarkerPoints(Path({"A1", "C3", "E5"})));
    // Saving has to refresh the preview on both panels, although the slot was pressed on the save
    // panel only.
    EXPECT_EQ(PreviewPoints(loadSlots[0]->lineDrawer.Get()), MarkerPoints(Path({"A1", "C3", "E5"})));
    EXPECT_TRUE(drawGrid->activeSelf());
    EXPECT_FALSE(saveGrid->activeSelf());
}

TEST_F(SaveSlotsTest, AShorterSaveLeavesStaleKeysThatAreNeverRead) {
    std::vector<Vec2i> twenty;
    // Runs along x first: j = 7 gives (2, 1), and the last one, j = 19, gives (4, 3).
    for (int j = 0; j < 20; ++j)
        twenty.push_back({j % 5, (j / 5) % 5});
    // Stored before the board starts, because the board reads its slots at start-up.
    StoreSlot(3, twenty);
    StartBoard();
    ASSERT_EQ(board->saveSlots[3].size(), 20u);
    std::vector<std::string> ten;
    // Alternates between two points because the point drawn last is locked and could not be
    // pressed twice in a row.
    for (int j = 0; j < 10; ++j)
        ten.push_back(j % 2 == 0 ? "E5" : "D4");
    SaveThrough(3, ten);
    EXPECT_EQ(settings->GetInt(DrawController::SlotCountKey(3)), 10);
    for (int j = 10; j < 20; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(settings->HasKey(DrawController::SlotXKey(3, j))) << "left in place";
        // Moves 10 to 19 still have the first drawing's values, so only the count of 10 separates
        // live keys from stale ones.
        EXPECT_EQ(settings->GetInt(DrawController::SlotXKey(3, j)), twenty[static_cast<size_t>(j)].x);
    }
    // Reads the store again, since the board's own copy already held the ten moves from the save
    // and would prove nothing.
    board->DeserializeSaveSlots();
    EXPECT_EQ(Show(board->saveSlots[3]), Show(Path(ten))) << "reading stops at the count";
}

TEST_F(SaveSlotsTest, MissingKeysReadAsZero) {
    settings->SetInt(DrawController::SlotCountKey(2), 3);
    settings->SetInt(DrawController::SlotXKey(2, 0), 4);
    settings->SetInt(DrawController::SlotYKey(2, 0), 1);
    settings->SetInt(DrawController::SlotYKey(2, 1), 3); // x of move 1 is missing
    // move 2 has neither key
    StartBoard();
    // Move 1 lacks only x and becomes (0, 3); move 2 lacks both and becomes (0, 0), which is a
    // valid point and is kept.
    EXPECT_EQ(Show(board->saveSlots[2]), Show({{4, 1}, {0, 3}, {0, 0}}));
    ASSERT_EQ(board->saveSlots.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        if (i != 2) {
            EXPECT_TRUE(board->saveSlots[static_cast<size_t>(i)].empty()) << "slot " << i;
        }
    }
    // A missing key is not treated as damage, so it brings no warning, unlike the cases in the
    // next test.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "[DrawController]"), 0);
}

// Each row writes its damage, starts a board on it, checks the slot and the warning, and then
// loads and undoes the result, so that a repaired drawing is shown to work like any other.
TEST_F(SaveSlotsTest, ADamagedStoreLoadsWhatIsValidAndNamesTheSlot) {
    struct Row {
        const char* damage;
        int slot;
        std::function<void(SettingsStore&)> write;
        std::vector<Vec2i> loaded;
        const char* warning;
    };
    std::vector<Vec2i> sixty;
    // The expected moves for the count of 200: x repeats 0 to 4, and y is 0 because the row stores
    // no y keys.
    for (int j = 0; j < 60; ++j)
        sixty.push_back({j % 5, 0});
    const std::vector<Row> rows = {
        {"a count above 60 reads the first 60 moves", 5,
         [](SettingsStore& s) {
             s.SetInt(DrawController::SlotCountKey(5), 200);
             for (int j = 0; j < 200; ++j)
                 s.SetInt(DrawController::SlotXKey(5, j), j % 5);
         },
         sixty, "Save slot 5 holds a move count of 200"},
        {"the largest count reads 60 moves (of zeros) at once", 6,
         [](SettingsStore& s) { s.SetInt(DrawController::SlotCountKey(6), INT_MAX); },
         std::vector<Vec2i>(60, Vec2i{0, 0}), "Save slot 6 holds a move count of 2147483647"},
        {"a negative count is an empty slot",
         7,
         [](SettingsStore& s) { s.SetInt(DrawController::SlotCountKey(7), -4); },
         {},
         "Save slot 7 holds a move count of -4"},
        {"coordinates outside 0 … 4 are left out",
         8,
         [](SettingsStore& s) {
             // The four moves read as (1, 0), (5, 0), (0, −1) and (4, 4), with missing keys as 0.
             // The middle two are outside the grid, and the others close up in their original
             // order.
             s.SetInt(DrawController::SlotCountKey(8), 4);
             s.SetInt(DrawController::SlotXKey(8, 0), 1);
             s.SetInt(DrawController::SlotXKey(8, 1), 5);
             s.SetInt(DrawController::SlotYKey(8, 2), -1);
             s.SetInt(DrawController::SlotXKey(8, 3), 4);
             s.SetInt(DrawController::SlotYKey(8, 3), 4);
         },
         {{1, 0}, {4, 4}},
         "Save slot 8 holds 2 move(s) outside the grid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        // The damage has to be in the store before the board starts and reads it.
        row.write(*settings);
        StartBoard();
        EXPECT_EQ(Show(board->saveSlots[static_cast<size_t>(row.slot)]), Show(row.loaded));
        EXPECT_EQ(Log::CountContaining(LogLevel::Warning, row.warning), 1);
        // The load panel offers it only when something valid is left, and it loads and undoes cleanly.
        board->OnShowLoadButtonPressed();
        if (!row.loaded.empty()) {
            board->OnLoadSlotPressed(loadSlots[static_cast<size_t>(row.slot)]);
            board->OnLoadButtonPressed();
            EXPECT_EQ(Show(Moves()), Show(row.loaded));
            // One flat point for the first move and two for each later one: 60 moves give 2 * 60 -
            // 1 = 119.
            EXPECT_EQ(static_cast<size_t>(mainLine->Count()), 2 * row.loaded.size() - 1);
            // As many undos as moves, so moves that were left out must not have left anything
            // behind in the line or the list.
            for (size_t k = 0; k < row.loaded.size(); ++k)
                board->OnUndoButtonPressed();
            EXPECT_TRUE(Moves().empty());
            EXPECT_EQ(mainLine->Count(), 0);
            // A drawing at the limit refuses a further move.
            if (row.loaded.size() == 60) {
                // The undos emptied the board, so 60 redos fill it again up to the limit.
                for (size_t k = 0; k < 60; ++k)
                    board->OnRedoButtonPressed();
                // E5 is not the last point of either 60-move drawing (E1 in one, A1 in the other),
                // so the press is refused for the limit and not because the point is locked.
                Press("E5");
                EXPECT_EQ(Moves().size(), 60u);
                EXPECT_EQ(PopupMessage(), "The drawing is full");
            }
        } else {
            // No slot at all may be enabled here, which also relies on the drawings of the earlier
            // rows being gone from the store.
            EXPECT_EQ(Interactable(loadSlots), std::vector<int>{});
        }
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
        // Closes the board inside the loop, so the next row's damage is read by a new one.
        EndBoard();
    }
}

// ---- Start-up ---------------------------------------------------------------------------------

TEST_F(SaveSlotsTest, StartUpShowsEverySlotOnBothPanels) {
    StoreSlot(0, Path({"A1", "B2"}));
    StoreSlot(9, Path({"E5", "E1", "A1"}));
    // Made without the first step, which leaves room to set a highlight before start-up runs in
    // Step.
    MakeBoard();
    saveSlots[4]->SetSelected(true); // a highlight from scene data is cleared
    Step();
    EXPECT_EQ(PreviewPoints(saveSlots[0]->lineDrawer.Get()), MarkerPoints(Path({"A1", "B2"})));
    EXPECT_EQ(PreviewPoints(loadSlots[9]->lineDrawer.Get()), MarkerPoints(Path({"E5", "E1", "A1"})));
    // Slot 3 was never stored, so its preview has no points.
    EXPECT_EQ(saveSlots[3]->lineDrawer->Count(), 0);
    EXPECT_EQ(Highlighted(saveSlots), std::vector<int>{});
    EXPECT_EQ(Highlighted(loadSlots), std::vector<int>{});
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(drawGrid->activeSelf());
}

TEST_F(SaveSlotsTest, PreviewsFollowTheMarkersWhereverTheyAre) {
    StartBoard();
    // Move and scale the markers' parent, and offset the line: the line still runs through them.
    SaveSlotButton* slot = saveSlots[1];
    // The markers and the line both sit under the slot, so the slot's own position and scale
    // cancel out of the expected points.
    slot->transform().localPosition = {300, 40, 0};
    slot->transform().localScale = {2, 2, 1};
    slot->lineDrawer->transform().localPosition = {5, -5, 0};
    slot->SetCoordinates(Path({"B1", "C5"}));
    // Marker B1 is at (10, 0) in the slot. Relative to the line, which is shifted by (5, −5), that
    // is (10 − 5, 0 + 5) = (5, 5); in the same way C5 at (20, 40) becomes (15, 45).
    EXPECT_EQ(slot->GetElementPosition({1, 0}), Vec2(5, 5));
    EXPECT_EQ(slot->GetElementPosition({2, 4}), Vec2(15, 45));
    EXPECT_EQ(PreviewPoints(slot->lineDrawer.Get()), (std::vector<Vec2>{{5, 5}, {15, 45}}));
    // A coordinate without a marker is left out with an error, not read past the list.
    slot->SetCoordinates({{Vec2i{9, 9}, Vec2i{0, 0}}});
    // Only A1 is left: (0, 0) less the line's shift gives (−5, 5).
    EXPECT_EQ(PreviewPoints(slot->lineDrawer.Get()), (std::vector<Vec2>{{-5, 5}}));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[SaveSlotButton] No marker for the point (9, 9)"), 1);
}

// ---- Preselection ------------------------------------------------------------------------------

TEST_F(SaveSlotsTest, SavePanelPreselection) {
    struct Row {
        const char* situation;
        std::vector<int> full;
        int chosen;
    };
    std::vector<int> all;
    for (int i = 0; i < 16; ++i)
        all.push_back(i);
    const std::vector<Row> rows = {
        {"a fresh install chooses slot 0", {}, 0},
        {"slots 0 and 1 full choose slot 2", {0, 1}, 2},
        {"a gap is found before later full slots", {0, 2, 3}, 1},
        {"all 16 full choose slot 0", all, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        for (int i : row.full)
            StoreSlot(i, Path({"A1", "B1"}));
        StartBoard();
        // Two moves give Save something to store, and the count of 2 is checked below for the
        // empty slots.
        PressAll({"C1", "C2"});
        board->OnShowSaveButtonPressed();
        EXPECT_EQ(Chosen(saveSlots), row.chosen);
        EXPECT_EQ(Highlighted(saveSlots), std::vector<int>{row.chosen});
        EXPECT_TRUE(saveGrid->activeSelf());
        EXPECT_FALSE(drawGrid->activeSelf());
        EXPECT_FALSE(loadGrid->activeSelf());
        board->OnSaveButtonPressed();
        const bool full = row.full.size() == 16;
        EXPECT_EQ(board->waitForSaveConfirm, full) << "Save asks before overwriting";
        EXPECT_EQ(PopupShown(), full);
        if (full) {
            EXPECT_EQ(PopupMessage(), "Replace the drawing in this slot?");
        } else {
            EXPECT_EQ(settings->GetInt(DrawController::SlotCountKey(row.chosen)), 2);
        }
        // Each row needs a new board, as the slots are read at start-up. The lists are emptied
        // because they still point at the destroyed board's objects.
        Destroy(&board->sceneObject());
        Step();
        // The store has to be emptied too: the first row saves into slot 0, and that drawing would
        // otherwise be there for the next row.
        settings->DeleteAll();
        grid.clear();
        saveSlots.clear();
        loadSlots.clear();
    }
}

TEST_F(SaveSlotsTest, LoadPanelPreselection) {
    // A fresh install: nothing chosen, no slot button enabled.
    StartBoard();
    board->OnShowLoadButtonPressed();
    // With no drawing stored the load panel makes no choice of its own, and since no slot was
    // pressed before, nothing is chosen at all.
    EXPECT_EQ(Chosen(loadSlots), -1);
    EXPECT_EQ(Interactable(loadSlots), std::vector<int>{});
    EXPECT_TRUE(loadGrid->activeSelf());
    board->OnLoadButtonPressed(); // nothing chosen: nothing happens
    EXPECT_TRUE(loadGrid->activeSelf());
    EXPECT_FALSE(PopupShown());
    // The save panel was used last and no slot holds a drawing: Load has no load-panel slot.
    board->OnShowSaveButtonPressed();
    // With no stored drawing to choose, opening the load panel leaves the save panel's slot 0 as
    // the last one pressed, and the next press of Load has to cope with that.
    board->OnShowLoadButtonPressed();
    EXPECT_EQ(Chosen(saveSlots), 0);
    board->OnLoadButtonPressed();
    EXPECT_TRUE(loadGrid->activeSelf()) << "Load does nothing with a save-panel slot chosen";
    EXPECT_TRUE(Moves().empty());
    // The second half needs drawings that are read at start-up, so this board is replaced. The
    // store is still empty, as nothing was saved, and needs no clearing.
    Destroy(&board->sceneObject());
    Step();
    grid.clear();
    saveSlots.clear();
    loadSlots.clear();

    StoreSlot(2, Path({"A1", "B1"}));
    StoreSlot(5, Path({"C1", "C2", "C3"}));
    StartBoard();
    board->OnShowLoadButtonPressed();
    EXPECT_EQ(Chosen(loadSlots), 2) << "the first stored drawing";
    EXPECT_EQ(Highlighted(loadSlots), std::vector<int>{2});
    // Only slots that hold a drawing can be pressed, so the enabled ones are exactly the two
    // stored above.
    EXPECT_EQ(Interactable(loadSlots), (std::vector<int>{2, 5}));
    board->OnLoadSlotPressed(loadSlots[5]);
    // Pressing another slot moves the highlight; the old one at slot 2 must go out.
    EXPECT_EQ(Highlighted(loadSlots), std::vector<int>{5});
    board->OnSaveOrLoadCloseButtonPressed();
    EXPECT_TRUE(drawGrid->activeSelf());
    EXPECT_FALSE(loadGrid->activeSelf());
    // The choice and the enabled buttons survive closing and reopening without a new choice.
    EXPECT_EQ(Chosen(loadSlots), 5);
    EXPECT_EQ(Interactable(loadSlots), (std::vector<int>{2, 5}));
    board->OnShowLoadButtonPressed();
    // The earlier choice of slot 5 lasts only until the panel opens again, so pressing Load
    // straight after opening takes slot 2.
    EXPECT_EQ(Chosen(loadSlots), 2) << "opening chooses the first stored drawing again";
}

// ---- Save and load through the board ------------------------------------------------------------

TEST_F(SaveSlotsTest, LoadDrawsAtOnceAndUndoTakesTheMovesBackOneByOne) {
    StoreSlot(1, Path({"A1", "C3", "E5"}));
    StartBoard();
    board->OnShowLoadButtonPressed();
    // No slot is pressed first: opening the panel already chose slot 1, the only one with a
    // drawing.
    board->OnLoadButtonPressed();
    EXPECT_FALSE(PopupShown()) << "an empty board loads without asking";
    EXPECT_EQ(Show(Moves()), Show(Path({"A1", "C3", "E5"})));
    EXPECT_FALSE(board->IsDrawingLinePoint()) << "no animation";
    // All three moves are in the line at once, 2 * 3 - 1 = 5 flat points, without waiting for any
    // steps.
    EXPECT_EQ(mainLine->Count(), 5);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A1", "C3", "E5"}));
    EXPECT_EQ(CardListTexts(), (std::vector<std::string>{"A1", "C3", "E5"}));
    EXPECT_TRUE(drawGrid->activeSelf());
    EXPECT_FALSE(loadGrid->activeSelf());
    EXPECT_TRUE(undo->interactable());
    EXPECT_FALSE(redo->interactable());
    EXPECT_TRUE(save->interactable());
    EXPECT_TRUE(newDraw->interactable());
    EXPECT_FALSE(exportButton->interactable()) << "load leaves export alone";
    EXPECT_TRUE(board->redoCoordinates.empty());
    // Only the last loaded point is locked, just as if the moves had been pressed one by one.
    EXPECT_EQ(LockedGridPoints(), Path({"E5"}));
    // The loaded moves are undone singly, from the last to the first, and not as one action.
    for (const char* expected : {"[A1 C3]", "[A1]", "[]"}) {
        board->OnUndoButtonPressed();
        EXPECT_EQ(Show(Moves()), expected);
    }
    EXPECT_EQ(mainLine->Count(), 0);
}

TEST_F(SaveSlotsTest, LoadWithMovesAsksFirstAndCancelKeepsBoardAndPanel) {
    StoreSlot(0, Path({"E1", "E2"}));
    StartBoard();
    PressAll({"A1", "A2", "A3"}, 20);
    board->OnShowLoadButtonPressed();
    // The board has moves of its own, so this press only asks; the moves stay until the dialog is
    // answered.
    board->OnLoadButtonPressed();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupMessage(), "The drawing will be lost");
    EXPECT_TRUE(board->waitForLoadConfirm);
    board->OnDialogCloseButtonPressed();
    EXPECT_EQ(Show(Moves()), "[A1 A2 A3]");
    EXPECT_TRUE(loadGrid->activeSelf()) << "cancel keeps the load panel";
    // The chosen slot survives the cancel, so Load can be pressed again without choosing it anew.
    board->OnLoadButtonPressed();
    board->OnDialogOkButtonPressed();
    EXPECT_EQ(Show(Moves()), "[E1 E2]");
    EXPECT_FALSE(PopupShown());
    // The confirmation is used up by this load and does not stay set.
    EXPECT_FALSE(board->loadConfirmed);
}

TEST_F(SaveSlotsTest, SavedDrawingsSurviveANewBoardOnTheSameStore) {
    StartBoard();
    SaveThrough(6, {"B2", "D4", "B4", "D2"});
    // Only the board goes; the store is kept on purpose, so the new board can have the drawing
    // from nowhere else.
    Destroy(&board->sceneObject());
    Step();
    grid.clear();
    saveSlots.clear();
    loadSlots.clear();
    StartBoard();
    // Checked first in the board's slot data and then, below, by loading it through the panel, in
    // the order the points were drawn.
    EXPECT_EQ(Show(board->saveSlots[6]), "[B2 D4 B4 D2]");
    board->OnShowLoadButtonPressed();
    EXPECT_EQ(Chosen(loadSlots), 6);
    board->OnLoadButtonPressed();
    EXPECT_EQ(Show(Moves()), "[B2 D4 B4 D2]");
}

} // namespace
