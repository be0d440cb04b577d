/*
 * Builds a whole drawing board in code for the tests and reads its state back in grid terms.
 * MakeBoard creates the objects under one root, keeps raw pointers to them in the fixture's
 * members and hands the same objects to the DrawController as references. Tests then act through
 * Press or the controller's own handlers, and the readers turn buttons, lines and labels back into
 * coordinates and texts. Grid points run row by row in the buttons, the markers and the index
 * arithmetic, so these must change together. The button vectors are appended to, so a test that
 * builds a second board has to clear them first.
 */
#include "tests/drawing/board_fixture.h"

#include "audio/audio_clip_player.h"
#include "audio/sound_effects_manager.h"
#include "drawing/card_preview.h"
#include "drawing/draw_controller.h"
#include "drawing/draw_exporter.h"
#include "drawing/draw_list_element.h"
#include "drawing/draw_popup_controller.h"
#include "drawing/line/line_wrapper.h"
#include "drawing/save_slot_button.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/ui_raw_image.h"
#include "tweens/tween_line_segment.h"

#include <cmath>

using namespace Engine;

namespace DrawingTesting {

namespace {

// Used in both directions: MakeBoard places the buttons with it and LinePoints divides by it. The
// tests of the growing segment also count on A1 to E1 being 4 × 250 = 1000 units.
constexpr float kSpacing = 250;
constexpr float kMarkerSpacing = 10;

SceneObject* Child(SceneObject* parent, const std::string& name) {
    SceneObject* o = SceneObject::Create(name);
    o->transform.SetParent(&parent->transform, false);
    return o;
}

// The polyline gets one point list even when no points are passed; that list is then empty.
LineWrapper* AddLine(SceneObject* o, std::vector<Vec2> points = {}) {
    auto* polyline = o->AddComponent<UIPolyline>();
    UIPointList first;
    first.positions = std::move(points);
    polyline->points = {first};
    auto* wrapper = o->AddComponent<LineWrapper>();
    wrapper->line = Ref<UIPolyline>(polyline);
    return wrapper;
}

std::vector<Ref<SceneObject>> AddMarkers(SceneObject* parent) {
    std::vector<Ref<SceneObject>> markers;
    for (int i = 0; i < 25; ++i) {
        SceneObject* m = Child(parent, "P" + std::to_string(i));
        // Row by row, like the grid buttons: marker 7 is column 2, row 1, and sits at (20, 10).
        m->transform.localPosition = {kMarkerSpacing * static_cast<float>(i % 5),
                                      kMarkerSpacing * static_cast<float>(i / 5), 0};
        markers.emplace_back(m);
    }
    return markers;
}

SaveSlotButton* AddSlot(SceneObject* panel, const std::string& name, bool interactable) {
    SceneObject* o = Child(panel, name);
    auto* button = o->AddComponent<UIButton>();
    button->SetInteractable(interactable);
    auto* slot = o->AddComponent<SaveSlotButton>();
    SceneObject* selected = Child(o, "Selected");
    slot->selectedImage = Ref<UIImage>(selected->AddComponent<UIImage>());
    slot->lineDrawer = Ref<LineWrapper>(AddLine(Child(o, "Line")));
    slot->points = AddMarkers(o);
    return slot;
}

UIButton* AddButton(SceneObject* parent, const std::string& name) {
    return Child(parent, name)->AddComponent<UIButton>();
}

} // namespace

// Joins the labels into one string, so that a failed comparison prints "[A1 E1]" and not raw
// vectors. An empty list gives "[]".
std::string Show(const std::vector<Engine::Vec2i>& moves) {
    std::string out;
    for (Engine::Vec2i c : moves)
        out += (out.empty() ? "" : " ") + DrawController::CoordinateLabel(c);
    return "[" + out + "]";
}

// Writes one template per column for each of the two lists, which MakeBoard later loads by the
// same names. The objects are called MoveA to MoveE and CardA to CardE, so a test can tell from a
// label's name which template it came from.
BoardTest::BoardTest() : AppRuntimeTest(kTable) {
    for (int x = 0; x < 5; ++x) {
        const std::string col(1, static_cast<char>('A' + x));
        // The object's name appears twice, as its own name and in the reference to its text label,
        // and both must stay the same.
        WriteAsset("Resources/Prefabs/MoveLabel" + col + ".json",
                   R"({"object": {"name": "Move)" + col +
                       R"(", "components": [{"type": "Engine.TextLabel"},
                        {"type": "DrawListElement", "fields": {"text": "Move)" +
                       col + R"(#Engine.TextLabel"}}]}})");
        WriteAsset("Resources/Prefabs/CardLabel" + col + ".json",
                   R"({"object": {"name": "Card)" + col +
                       R"(", "components": [{"type": "Engine.TextLabel"},
                        {"type": "DrawListElement", "fields": {"text": "Card)" +
                       col + R"(#Engine.TextLabel"}}]}})");
    }
    // Made once and shared by the boards of a test, because AlertsPlaying recognises an alert by
    // this very clip.
    alertClip = AudioClip::FromPcm(std::vector<float>(2 * 2400, 0.1f), "alert");
}

DrawController* BoardTest::MakeBoard() {
    SceneObject* root = SceneObject::Create("Drawing");
    drawGrid = Child(root, "Board");
    saveGrid = Child(root, "SavePanel");
    loadGrid = Child(root, "LoadPanel");
    saveGrid->SetActive(false);
    loadGrid->SetActive(false);

    SceneObject* points = Child(drawGrid, "Grid");
    for (int i = 0; i < 25; ++i) {
        // Index 7 becomes (2, 1), so the button is named C2 and sits at (500, 250). Button()
        // relies on this order.
        UIButton* b = AddButton(points, DrawController::CoordinateLabel({i % 5, i / 5}));
        b->transform().localPosition = {kSpacing * static_cast<float>(i % 5),
                                        kSpacing * static_cast<float>(i / 5), 0};
        grid.push_back(b);
    }
    mainLine = AddLine(Child(points, "MainLine"));
    SceneObject* effectObject = Child(points, "Effect");
    // Two points, so that index 1 set below names a point that exists.
    AddLine(effectObject, {{0, 0}, {0, 0}});
    effect = effectObject->AddComponent<Tweens::TweenLineSegment>();
    effect->index = 1;
    effectObject->SetActive(false);

    list = Child(drawGrid, "MoveList");
    cardList = Child(root, "CardList");
    undo = AddButton(drawGrid, "Undo");
    redo = AddButton(drawGrid, "Redo");
    newDraw = AddButton(drawGrid, "New");
    save = AddButton(drawGrid, "Save");
    exportButton = AddButton(drawGrid, "Export");
    exportButton->SetInteractable(false);

    for (int i = 0; i < 16; ++i) {
        saveSlots.push_back(AddSlot(saveGrid, "Save" + std::to_string(i), true));
        loadSlots.push_back(AddSlot(loadGrid, "Load" + std::to_string(i), false));
    }
    SceneObject* cardObject = Child(root, "Card");
    card = cardObject->AddComponent<CardPreview>();
    card->lineDrawer = Ref<LineWrapper>(AddLine(Child(cardObject, "Line")));
    card->points = AddMarkers(cardObject);

    SceneObject* popupObject = Child(root, "Popup");
    popup = popupObject->AddComponent<DrawPopupController>();
    popupTitle = Child(popupObject, "Title")->AddComponent<TextLabel>();
    popupMessage = Child(popupObject, "Message")->AddComponent<TextLabel>();
    popupPreview = Child(popupObject, "Preview");
    popupCancel = Child(popupObject, "Cancel");
    popup->title = Ref<TextLabel>(popupTitle);
    popup->description = Ref<TextLabel>(popupMessage);
    popup->preview = Ref<UIRawImage>(popupPreview->AddComponent<UIRawImage>());
    popup->cancelButton = Ref<UIButton>(popupCancel->AddComponent<UIButton>());
    popupObject->SetActive(false);

    auto* alert = root->AddComponent<AudioClipPlayer>();
    alert->audioClip = alertClip;

    // The controller sits on the root, so destroying board->sceneObject() takes the parent of
    // everything built here. Its references are filled in before the next frame, which is why a
    // test can still remove some of them between MakeBoard and Step.
    board = root->AddComponent<DrawController>();
    for (UIButton* b : grid)
        board->drawButtons.emplace_back(b);
    board->listTransform = Ref<SceneObject>(list);
    board->cardListTransform = Ref<SceneObject>(cardList);
    for (int x = 0; x < 5; ++x) {
        const std::string col(1, static_cast<char>('A' + x));
        // Pushed in column order, since the index in the list is the column: 0 for A up to 4 for
        // E.
        board->listElementTemplates.push_back(Resources::LoadTemplate("Prefabs/MoveLabel" + col));
        board->cardListElementTemplates.push_back(Resources::LoadTemplate("Prefabs/CardLabel" + col));
        EXPECT_TRUE(board->listElementTemplates.back() && board->cardListElementTemplates.back());
    }
    board->cardPreview = Ref<CardPreview>(card);
    board->drawGrid = Ref<SceneObject>(drawGrid);
    board->saveGrid = Ref<SceneObject>(saveGrid);
    board->loadGrid = Ref<SceneObject>(loadGrid);
    board->mainLineDrawer = Ref<LineWrapper>(mainLine);
    board->tweenLineEffect = Ref<Tweens::TweenLineSegment>(effect);
    for (int i = 0; i < 16; ++i) {
        board->saveSlotButtons.emplace_back(saveSlots[static_cast<size_t>(i)]);
        board->loadSlotButtons.emplace_back(loadSlots[static_cast<size_t>(i)]);
    }
    board->newDrawButton = Ref<UIButton>(newDraw);
    board->saveButton = Ref<UIButton>(save);
    board->exportButton = Ref<UIButton>(exportButton);
    board->undoButton = Ref<UIButton>(undo);
    board->redoButton = Ref<UIButton>(redo);
    board->drawPopupController = Ref<DrawPopupController>(popup);
    // These are keys, not texts: each has to match a row of kTable, from which the popup takes
    // what it shows.
    board->warningDialogTitleKey = "WarningTitle";
    board->overwriteDialogMessageKey = "OverwriteMessage";
    board->exportDialogMessageKey = "ExportMessage";
    board->exportDoneDialogMessageKey = "ExportDoneMessage";
    board->exportFailedDialogMessageKey = "ExportFailedMessage";
    board->maxMovesDialoMessageKey = "MaxMovesMessage";
    board->losingUnsavedMessageKey = "LosingMessage";
    board->alertAudioClipPLayer = Ref<AudioClipPlayer>(alert);
    return board;
}

// The frame makes the board read its slots, so StoreSlot has to be called before this for a
// drawing to be found.
DrawController* BoardTest::StartBoard() {
    MakeBoard();
    Step();
    return board;
}

void BoardTest::EndBoard() {
    Destroy(&board->sceneObject());
    // Destruction is finished by the end of a frame, so one has to pass before the next board is
    // built.
    Step();
    settings->DeleteAll();
    Log::ClearCapture();
    // MakeBoard appends to these vectors. Left full, they would make Button() return the destroyed
    // board's buttons, as those would still hold indices 0 to 24. The other pointers keep their
    // old values until MakeBoard sets them again.
    grid.clear();
    saveSlots.clear();
    loadSlots.clear();
}

// C2 is (2, 1), so index 2 + 5 × 1 = 7. Both coordinates must lie in 0 to 4 and a board must have
// been built.
UIButton* BoardTest::Button(Vec2i c) const {
    return grid[static_cast<size_t>(c.x + 5 * c.y)];
}

// Calls the board's handler directly and does not go through the button, so a locked point can be
// pressed as well. That is how the tests reach the rule against repeating the newest point.
void BoardTest::Press(const char* label) {
    board->OnDrawButtonPressed(Button(At(label)));
}

void BoardTest::PressAll(const std::vector<std::string>& labels, int framesBetween) {
    for (const std::string& label : labels) {
        Press(label.c_str());
        Step(framesBetween);
    }
}

std::vector<Vec2i> BoardTest::Moves() const {
    return board->currentCoordinates;
}

std::vector<Vec2i> BoardTest::LinePoints() const {
    std::vector<Vec2i> out;
    // The newest point stands alone at the end, so the path's points are the even flat indices.
    for (int i = 0; i < mainLine->Count(); i += 2) {
        const Vec2 p = mainLine->GetPoint(i);
        // Rounding absorbs float error, so 999.99 / 250 still reads as column 4. A point that is
        // off by less than half a spacing, 125 units, is not noticed here.
        out.push_back(
            {static_cast<int>(std::lround(p.x / kSpacing)), static_cast<int>(std::lround(p.y / kSpacing))});
    }
    return out;
}

namespace {
std::vector<std::string> Texts(const std::vector<Ref<DrawListElement>>& labels) {
    std::vector<std::string> out;
    for (const auto& label : labels)
        out.push_back(label && label->text ? std::string(label->text->text()) : "<none>");
    return out;
}
} // namespace

std::vector<std::string> BoardTest::ListTexts() const {
    return Texts(board->drawListElements);
}

std::vector<std::string> BoardTest::CardListTexts() const {
    return Texts(board->cardDrawListElements);
}

std::vector<Vec2i> BoardTest::LockedGridPoints() const {
    std::vector<Vec2i> out;
    for (int i = 0; i < 25; ++i)
        if (!grid[static_cast<size_t>(i)]->interactable())
            out.push_back({i % 5, i / 5});
    return out;
}

int BoardTest::AlertsPlaying() const {
    int alerts = 0;
    // Empty voice entries are skipped, and the clip is compared so that other sounds are not
    // counted.
    for (const auto& v : SoundEffectsManager::Instance()->voices)
        alerts += v && v->isPlaying() && v->clip() == alertClip ? 1 : 0;
    return alerts;
}

bool BoardTest::PopupShown() const {
    return popup->sceneObject().activeSelf();
}

std::string BoardTest::PopupMessage() const {
    return std::string(popupMessage->text());
}

// The count tells how many points belong to the slot. A shorter drawing stored over a longer one
// leaves the old coordinates beyond the count in the store.
void BoardTest::StoreSlot(int slot, const std::vector<Vec2i>& moves) {
    settings->SetInt(DrawController::SlotCountKey(slot), static_cast<int>(moves.size()));
    for (size_t j = 0; j < moves.size(); ++j) {
        settings->SetInt(DrawController::SlotXKey(slot, static_cast<int>(j)), moves[j].x);
        settings->SetInt(DrawController::SlotYKey(slot, static_cast<int>(j)), moves[j].y);
    }
}

void BoardTest::AttachStandInExporter() {
    auto* exporter = board->sceneObject().AddComponent<DrawExporter>();
    // The two refer to each other: the exporter needs the controller, and the board needs the
    // exporter to get past its "no exporter" report.
    exporter->drawController = Ref<DrawController>(board);
    board->drawExporter = Ref<DrawExporter>(exporter);
}

// Returns positions in the marker space and not grid points, so B2 reads as (10, 10). It skips
// every second point for the same reason as LinePoints.
std::vector<Vec2> BoardTest::PreviewPoints(const LineWrapper* line) {
    std::vector<Vec2> out;
    for (int i = 0; i < line->Count(); i += 2)
        out.push_back(line->GetPoint(i));
    return out;
}

// At reads two characters of each label without checking them: "C4" gives (2, 3).
std::vector<Vec2i> BoardTest::Path(const std::vector<std::string>& labels) {
    std::vector<Vec2i> out;
    for (const std::string& l : labels)
        out.push_back(At(l.c_str()));
    return out;
}

} // namespace DrawingTesting
