/*
 * Runs a drawing board on a square grid, where pressing buttons builds a line move by move.
 * currentCoordinates is the drawing; the two label lists and the main line follow it, and
 * redoCoordinates holds the undone moves. While a segment is animated its point is not yet in the
 * main line, so methods that change the drawing settle it first through FinishPendingLinePoint.
 * Actions that need an answer set a waiting flag, open the popup and are run again with a
 * confirmed flag when OK is pressed. Slots are read from the settings store before the first frame
 * and written back after a save.
 */
#include "drawing/draw_controller.h"

#include "audio/audio_clip_player.h"
#include "drawing/card_preview.h"
#include "drawing/draw_exporter.h"
#include "drawing/draw_list_element.h"
#include "drawing/draw_popup_controller.h"
#include "drawing/internal/preview_line.h"
#include "drawing/line/line_wrapper.h"
#include "drawing/save_slot_button.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_button.h"
#include "tweens/tween_line_segment.h"

#include <algorithm>
#include <cmath>

// The registered names are string literals, separate from the C++ identifiers: renaming a member
// does not rename what is registered here.
ORVALE_REGISTER_TYPE(DrawController, "DrawController") {
    type.Field("drawButtons", &DrawController::drawButtons)
        .Field("listTransform", &DrawController::listTransform)
        .Field("cardListTransform", &DrawController::cardListTransform)
        .Field("listElementTemplates", &DrawController::listElementTemplates)
        .Field("cardListElementTemplates", &DrawController::cardListElementTemplates)
        .Field("cardPreview", &DrawController::cardPreview)
        .Field("scrollRect", &DrawController::scrollRect)
        .Field("drawGrid", &DrawController::drawGrid)
        .Field("saveGrid", &DrawController::saveGrid)
        .Field("loadGrid", &DrawController::loadGrid)
        .Field("mainLineDrawer", &DrawController::mainLineDrawer)
        .Field("tweenLineEffect", &DrawController::tweenLineEffect)
        .Field("saveSlotButtons", &DrawController::saveSlotButtons)
        .Field("loadSlotButtons", &DrawController::loadSlotButtons)
        .Field("newDrawButton", &DrawController::newDrawButton)
        .Field("saveButton", &DrawController::saveButton)
        .Field("exportButton", &DrawController::exportButton)
        .Field("undoButton", &DrawController::undoButton)
        .Field("redoButton", &DrawController::redoButton)
        .Field("drawPopupController", &DrawController::drawPopupController)
        .Field("warningDialogTitleKey", &DrawController::warningDialogTitleKey)
        .Field("overwriteDialogMessageKey", &DrawController::overwriteDialogMessageKey)
        .Field("exportDialogMessageKey", &DrawController::exportDialogMessageKey)
        .Field("exportDoneDialogMessageKey", &DrawController::exportDoneDialogMessageKey)
        .Field("exportFailedDialogMessageKey", &DrawController::exportFailedDialogMessageKey)
        .Field("maxMovesDialoMessageKey", &DrawController::maxMovesDialoMessageKey)
        .Field("losingUnsavedMessageKey", &DrawController::losingUnsavedMessageKey)
        .Field("mainMenuSceneName", &DrawController::mainMenuSceneName)
        .Field("alertAudioClipPLayer", &DrawController::alertAudioClipPLayer)
        .Field("drawExporter", &DrawController::drawExporter)
        .Operation("OnDrawButtonPressed", &DrawController::OnDrawButtonPressed)
        .Operation("OnUndoButtonPressed", &DrawController::OnUndoButtonPressed)
        .Operation("OnRedoButtonPressed", &DrawController::OnRedoButtonPressed)
        .Operation("OnNewDrawButtonPressed", &DrawController::OnNewDrawButtonPressed)
        .Operation("OnHomeButtonPressed", &DrawController::OnHomeButtonPressed)
        .Operation("OnDialogOkButtonPressed", &DrawController::OnDialogOkButtonPressed)
        .Operation("OnDialogCloseButtonPressed", &DrawController::OnDialogCloseButtonPressed)
        .Operation("OnScrollUpButtonPressed", &DrawController::OnScrollUpButtonPressed)
        .Operation("OnScrollUpButtonReleased", &DrawController::OnScrollUpButtonReleased)
        .Operation("OnScrollDownButtonPressed", &DrawController::OnScrollDownButtonPressed)
        .Operation("OnScrollDownButtonReleased", &DrawController::OnScrollDownButtonReleased)
        .Operation("OnSaveOrLoadCloseButtonPressed", &DrawController::OnSaveOrLoadCloseButtonPressed)
        .Operation("OnShowSaveButtonPressed", &DrawController::OnShowSaveButtonPressed)
        .Operation("OnShowLoadButtonPressed", &DrawController::OnShowLoadButtonPressed)
        .Operation("OnSaveSlotPressed", &DrawController::OnSaveSlotPressed)
        .Operation("OnLoadSlotPressed", &DrawController::OnLoadSlotPressed)
        .Operation("OnSaveButtonPressed", &DrawController::OnSaveButtonPressed)
        .Operation("OnLoadButtonPressed", &DrawController::OnLoadButtonPressed)
        .Operation("OnExportButtonPressed", &DrawController::OnExportButtonPressed)
        .Operation("CreateNewGrid", &DrawController::CreateNewGrid)
        .Operation("ExportDraw", &DrawController::ExportDraw)
        .Operation("ShowExportDoneDialog", &DrawController::ShowExportDoneDialog);
}

using Engine::Vec2;
using Engine::Vec2i;

namespace {

constexpr const char* kTag = "[DrawController] ";

// Valid coordinates run from 0 to gridSize - 1 on both axes. Pressed buttons, loaded moves and
// label lookups all rely on this test.
bool IsOnGrid(Vec2i c) {
    return c.x >= 0 && c.x < DrawController::gridSize && c.y >= 0 && c.y < DrawController::gridSize;
}

// A missing object counts as not shown, and so does an active one under an inactive parent.
bool IsShown(const Engine::Ref<Engine::SceneObject>& object) {
    const Engine::SceneObject* o = object.Get();
    return o && o->activeInHierarchy();
}

void Activate(const Engine::Ref<Engine::SceneObject>& object, bool active) {
    if (Engine::SceneObject* o = object.Get())
        o->SetActive(active);
}

} // namespace

// ---- Keys and labels -------------------------------------------------------------------------

std::string DrawController::CoordinateLabel(Vec2i coords) {
    // Off-grid coordinates would index outside the name tables, so they get a placeholder label
    // instead.
    if (!IsOnGrid(coords))
        return "?";
    return std::string(xNames[static_cast<size_t>(coords.x)]) +
           std::string(yNames[static_cast<size_t>(coords.y)]);
}

// Slot 2 gives the prefix followed by "[2]". The slot's move count is stored under this key, and
// the keys of its moves continue the same text.
std::string DrawController::SlotCountKey(int slot) {
    return std::string(kSaveSlotsPrefix) + "[" + std::to_string(slot) + "]";
}

// Slot 2, move 7 gives the prefix followed by "[2][7].x". SerializeSaveSlots assembles the same
// text by itself, so a change of format must be made in both places or saved moves will not be
// found again.
std::string DrawController::SlotXKey(int slot, int move) {
    return SlotCountKey(slot) + "[" + std::to_string(move) + "].x";
}

std::string DrawController::SlotYKey(int slot, int move) {
    return SlotCountKey(slot) + "[" + std::to_string(move) + "].y";
}

// ---- Small helpers ---------------------------------------------------------------------------

void DrawController::LogError(const std::string& message) const {
    Engine::Log::Error(kTag + message, &sceneObject());
}

// A button that is not wired or no longer exists is passed over, so callers can set whole groups
// of states without checking.
void DrawController::SetInteractable(const Engine::Ref<Engine::UIButton>& button, bool interactable) {
    if (Engine::UIButton* b = button.Get())
        b->SetInteractable(interactable);
}

// Shows one of the three panels and hides the others. A null panel hides all those present and
// logs an error.
void DrawController::ShowPanel(Engine::SceneObject* panel) {
    // Deactivate first, so the panel that stays never sees a frame beside another one.
    for (const Engine::Ref<Engine::SceneObject>* grid : {&drawGrid, &saveGrid, &loadGrid})
        if (grid->Get() != panel)
            Activate(*grid, false);
    if (panel)
        panel->SetActive(true);
    else
        LogError("A panel of the board is missing");
}

int DrawController::IndexOfSlot(const std::vector<Engine::Ref<SaveSlotButton>>& buttons,
                                const SaveSlotButton* slot) {
    // An unwired entry in the list also reads as null, so without this test a null slot would
    // match it and return its index.
    if (!slot)
        return -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Get() == slot)
            return static_cast<int>(i);
    return -1;
}

// ---- Lifecycle -------------------------------------------------------------------------------

void DrawController::BeforeFirstFrame() {
    // This has to come before the loop: it leaves exactly saveSlotCount entries in saveSlots,
    // which the loop then indexes without a bounds check.
    DeserializeSaveSlots();
    for (int i = 0; i < saveSlotCount; ++i) {
        const std::vector<Vec2i>& slot = saveSlots[static_cast<size_t>(i)];
        for (auto* buttons : {&saveSlotButtons, &loadSlotButtons}) {
            SaveSlotButton* button =
                static_cast<size_t>(i) < buttons->size() ? (*buttons)[static_cast<size_t>(i)].Get() : nullptr;
            if (!button) {
                LogError(std::string("No ") + (buttons == &saveSlotButtons ? "save" : "load") +
                         " panel button for slot " + std::to_string(i));
                // Skips this button alone; the same slot on the other panel and the later slots
                // are still filled in.
                continue;
            }
            button->SetCoordinates(slot);
            button->SetSelected(false);
        }
    }
    // Gives the board its starting state through the same path as a new drawing: empty lists,
    // buttons switched off and the drawing panel in front.
    CreateNewGrid();
}

void DrawController::EveryFrame() {
    // The velocity is set again in each frame while a scroll button is held, which keeps the speed
    // steady. At 0 the view is left to its own movement.
    if (scrollVelocity != 0)
        if (Engine::ScrollView* view = scrollRect.Get())
            view->SetVelocity({0, scrollVelocity});

    // One press of Escape takes one step: it closes a slot panel, otherwise the popup, otherwise
    // it acts as the home button, which asks first if there are moves.
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        return;
    if (IsShown(saveGrid) || IsShown(loadGrid))
        OnSaveOrLoadCloseButtonPressed();
    else if (DrawPopupController* popup = drawPopupController.Get();
             popup && popup->sceneObject().activeInHierarchy())
        OnDialogCloseButtonPressed();
    else
        OnHomeButtonPressed();
}

void DrawController::OnDisabled() {
    // Deactivating the board stops its routines; a growing segment must still reach the main line.
    FinishPendingLinePoint();
}

// ---- The board -------------------------------------------------------------------------------

void DrawController::CreateNewGrid() {
    // Stops a running segment before anything is cleared; otherwise its routine would wake later
    // and add an old point to the new, empty line.
    FinishPendingLinePoint();
    for (auto* labels : {&drawListElements, &cardDrawListElements}) {
        for (const Engine::Ref<::DrawListElement>& label : *labels)
            if (::DrawListElement* l = label.Get())
                Engine::Destroy(&l->sceneObject());
        labels->clear();
    }
    currentCoordinates.clear();
    redoCoordinates.clear();
    // DrawCoordinates switched this button off when its move was drawn. Without this it would stay
    // unusable on the empty board.
    SetInteractable(lastPressedButton, true);
    SetInteractable(undoButton, false);
    SetInteractable(redoButton, false);
    SetInteractable(newDrawButton, false);
    SetInteractable(saveButton, false);
    if (LineWrapper* line = mainLineDrawer.Get())
        line->Clear(true);
    else
        LogError("There is no main line");
    // The load action and the first frame also come through here, so this is what puts the drawing
    // panel in front again after a slot panel.
    ShowPanel(drawGrid.Get());
}

void DrawController::OnDrawButtonPressed(Engine::UIButton* button) {
    // The button's place in drawButtons gives its coordinate; an off-grid result is treated as a
    // button that does not belong to the grid.
    const Vec2i c = GetGridIndexOf(drawButtons, gridSize, button);
    if (!IsOnGrid(c)) {
        LogError("The pressed button is not one of the grid's buttons");
        return;
    }
    // Repeating the current point would add a segment of no length, so the press is ignored.
    if (!currentCoordinates.empty() && currentCoordinates.back() == c)
        return;
    // This is the count before the new move. The checks below depend on that, so it has to be
    // taken ahead of the push.
    const size_t n = currentCoordinates.size();
    // A damaged store could have loaded more; the limit holds for those drawings too.
    if (n >= static_cast<size_t>(maxDrawSize)) {
        // A notice without a cancel button. It sets no waiting flag, so it starts no action of its
        // own when OK is pressed.
        ShowDialog(warningDialogTitleKey, maxMovesDialoMessageKey, false, false);
        return;
    }
    // The previous point must be in the main line before the next segment starts, because
    // DrawLinePointAnimated takes the line's last point as its start.
    FinishPendingLinePoint();
    // With n = 0 this press places a lone point and these buttons are left as they are. With n = 1
    // it makes the second move, so there is a first segment to keep or discard.
    if (n > 0) {
        SetInteractable(newDrawButton, true);
        SetInteractable(saveButton, true);
        SetInteractable(exportButton, true);
    }
    // A new move starts a different continuation, so the undone moves no longer fit after it.
    redoCoordinates.clear();
    // Pushed before drawing, because DrawCoordinates reads the size of this list to decide whether
    // there is a segment to animate.
    currentCoordinates.push_back(c);
    DrawCoordinates(button, c, true);
    StartRoutine(RepositionScrollRect());
    SetInteractable(undoButton, true);
    SetInteractable(redoButton, false);
}

// Adds the labels and the line point of a move that the caller has already put in
// currentCoordinates. A press asks for animation; redo and loading draw at once.
void DrawController::DrawCoordinates(Engine::UIButton* button, Vec2i coords, bool animate) {
    // The grid is off only within this call, not while the segment grows. A press during the
    // animation is therefore possible, and OnDrawButtonPressed settles the unfinished point first.
    for (const Engine::Ref<Engine::UIButton>& b : drawButtons)
        if (Engine::UIButton* gridButton = b.Get())
            gridButton->SetEnabled(false);
    AddDrawListElements(coords);
    // The first move is a point with nothing to connect to, so it is appended directly; from the
    // second move on there is a segment to grow.
    if (animate && currentCoordinates.size() >= 2 && button)
        StartRoutine(DrawLinePointAnimated(button), "DrawLinePointAnimated");
    else
        DrawLinePoint(button);
    for (const Engine::Ref<Engine::UIButton>& b : drawButtons)
        if (Engine::UIButton* gridButton = b.Get())
            gridButton->SetEnabled(true);
    // The old button is released before the new one is switched off. If both are the same button,
    // it correctly ends up off.
    SetInteractable(lastPressedButton, true);
    lastPressedButton = Engine::Ref<Engine::UIButton>(button);
    if (button)
        button->SetInteractable(false);
}

void DrawController::AddDrawListElements(Vec2i coords) {
    const std::string label = CoordinateLabel(coords);
    // Bundles what differs between the board's list and the export card's list, so one loop body
    // fills both. The members point at the controller's own fields, so push_back below changes the
    // real lists.
    struct List {
        std::vector<std::shared_ptr<Engine::Template>>* templates;
        Engine::Ref<Engine::SceneObject>* parent;
        std::vector<Engine::Ref<::DrawListElement>>* labels;
        const char* name;
    };
    for (const List& list :
         {List{&listElementTemplates, &listTransform, &drawListElements, "move list"},
          List{&cardListElementTemplates, &cardListTransform, &cardDrawListElements, "card list"}}) {
        // The stack keeps one entry per move, also when its label cannot be made, so undo stays in step.
        Engine::Ref<::DrawListElement> made;
        const auto x = static_cast<size_t>(coords.x);
        // Templates are chosen by column: a move with x = 3 uses the fourth entry. A list that is
        // too short or an empty entry gives null and is logged below.
        const Engine::Template* source = x < list.templates->size() ? (*list.templates)[x].get() : nullptr;
        Engine::SceneObject* parent = list.parent->Get();
        if (!source || !parent) {
            LogError(std::string(source ? "There is no parent" : "There is no label template") + " for the " +
                     list.name + " label " + label);
        } else {
            Engine::SceneObject* clone = Engine::Instantiate(source->root(), &parent->transform);
            // Children are ordered by age, newest last, so the labels read in the order of the
            // moves.
            clone->transform.SetAsLastSibling();
            if (auto* element = clone->GetComponent<::DrawListElement>()) {
                element->SetText(label);
                made = Engine::Ref<::DrawListElement>(element);
            } else {
                LogError(std::string("The ") + list.name + " label template has no DrawListElement");
            }
        }
        list.labels->push_back(made);
    }
}

// Appends the point at once. It takes the button's local position, as the animated path does, so a
// drawing gets the same points whichever way it was drawn.
void DrawController::DrawLinePoint(Engine::UIButton* button) {
    LineWrapper* line = mainLineDrawer.Get();
    if (!line) {
        LogError("There is no main line");
        return;
    }
    // The point is still added at the origin, so the line keeps one point per move and undo goes
    // on removing the right one.
    if (!button)
        LogError("A move's grid button is missing; its point is drawn at the origin");
    line->AppendPoint(button ? Drawing::Internal::LocalPositionOf(button->sceneObject()) : Vec2{0, 0}, true);
}

// Grows a separate segment from the line's end to the new point, and adds the point to the main
// line once the segment has had its time.
Engine::Routine DrawController::DrawLinePointAnimated(Engine::UIButton* target) {
    LineWrapper* line = mainLineDrawer.Get();
    Tweens::TweenLineSegment* effect = tweenLineEffect.Get();
    // Worked out before the wait, so the button is not needed again after it.
    const Vec2 to = Drawing::Internal::LocalPositionOf(target->sceneObject());
    // Leaves before m_pendingPoint is set, so a later FinishPendingLinePoint finds nothing to add
    // a second time.
    if (!line || !effect) {
        LogError(line ? "There is no line effect; the point is drawn at once" : "There is no main line");
        if (line)
            line->AppendPoint(to, true);
        co_return;
    }
    // From here until it is reset, this marks a point that currentCoordinates already counts but
    // the main line lacks. Either this routine or FinishPendingLinePoint adds it, whichever comes
    // first.
    m_pendingPoint = to;
    effect->sceneObject().SetActive(true);
    // Needs a line with at least one point. DrawCoordinates sees to that by animating from the
    // second move on, after the earlier points have been appended.
    const Vec2 from = line->GetPoint(line->Count() - 1);
    // Dividing by a fixed speed makes long segments take longer: at a speed of 600, a distance of
    // 300 takes half a second.
    const float duration = Vec2::Distance(from, to) / drawEffectSpeed;
    effect->duration = duration;
    effect->from = from;
    effect->to = to;
    effect->PlayForward(true);
    // The wait equals the tween's duration, so the real point replaces the effect at about the
    // time the segment arrives.
    co_await Engine::WaitForSecondsRealtime(duration);
    // Cleared as the point is handed over; left set, the next FinishPendingLinePoint would append
    // the same point again.
    m_pendingPoint.reset();
    // Looked up again: either part may have gone while the segment grew.
    if (LineWrapper* mainLine = mainLineDrawer.Get())
        mainLine->AppendPoint(to, true);
    if (Tweens::TweenLineSegment* growing = tweenLineEffect.Get())
        growing->sceneObject().SetActive(false);
}

// Completes an animated move at once. With nothing pending it does nothing, so callers need not
// know whether a segment is growing.
void DrawController::FinishPendingLinePoint() {
    if (!m_pendingPoint)
        return;
    const Vec2 point = *m_pendingPoint;
    m_pendingPoint.reset();
    // The name must match the one given to StartRoutine in DrawCoordinates. If the routine kept
    // running, it would append its point after this method has already done so.
    StopRoutine("DrawLinePointAnimated");
    if (LineWrapper* line = mainLineDrawer.Get())
        line->AppendPoint(point, true);
    if (Tweens::TweenLineSegment* effect = tweenLineEffect.Get())
        effect->sceneObject().SetActive(false);
}

Engine::Routine DrawController::RepositionScrollRect() {
    // Labels are added or destroyed in the frame that starts this routine, so the scroll position
    // is set one frame later, when the list can have its new extent.
    co_await Engine::NextFrame();
    if (Engine::ScrollView* view = scrollRect.Get())
        view->SetVerticalNormalizedPosition(0);
}

// Takes the newest entry off both label lists and the main line. The caller removes the move from
// currentCoordinates itself.
void DrawController::RemoveLastCoordinates() {
    for (auto* labels : {&drawListElements, &cardDrawListElements}) {
        if (labels->empty())
            continue;
        if (::DrawListElement* label = labels->back().Get())
            Engine::Destroy(&label->sceneObject());
        // The entry is dropped even when its label was missing, which keeps the lists as long as
        // the drawing.
        labels->pop_back();
    }
    if (LineWrapper* line = mainLineDrawer.Get())
        line->RemoveLastPoint(true);
}

void DrawController::OnUndoButtonPressed() {
    if (currentCoordinates.empty())
        return;
    // The move being undone may still be growing. Without this its point would not be in the line
    // yet, and RemoveLastPoint would take away the one before it.
    FinishPendingLinePoint();
    // Undone moves form a stack: from A, B, C two undos leave A, with C then B stored here, so
    // redo brings back B first.
    redoCoordinates.push_back(currentCoordinates.back());
    currentCoordinates.pop_back();
    // Taken after the pop: when the last remaining move has just been undone, undo, new drawing
    // and save are switched off together.
    const bool hasMoves = !currentCoordinates.empty();
    SetInteractable(redoButton, true);
    SetInteractable(undoButton, hasMoves);
    SetInteractable(newDrawButton, hasMoves);
    SetInteractable(saveButton, hasMoves);
    RemoveLastCoordinates();
    // The undone move's button becomes usable again, and the button of the move that is now last
    // goes off in its place, since pressing it would only repeat the current point.
    SetInteractable(lastPressedButton, true);
    if (hasMoves) {
        lastPressedButton =
            Engine::Ref<Engine::UIButton>(GetGridElement(drawButtons, gridSize, currentCoordinates.back()));
        SetInteractable(lastPressedButton, false);
    }
    StartRoutine(RepositionScrollRect());
}

void DrawController::OnRedoButtonPressed() {
    if (redoCoordinates.empty())
        return;
    FinishPendingLinePoint();
    const Vec2i c = redoCoordinates.back();
    redoCoordinates.pop_back();
    // Put back directly instead of through OnDrawButtonPressed, which would empty redoCoordinates
    // and lose the moves still waiting to be redone.
    currentCoordinates.push_back(c);
    SetInteractable(redoButton, !redoCoordinates.empty());
    SetInteractable(undoButton, true);
    SetInteractable(newDrawButton, true);
    SetInteractable(saveButton, true);
    DrawCoordinates(GetGridElement(drawButtons, gridSize, c), c, false);
    StartRoutine(RepositionScrollRect());
}

// ---- Scrolling, panels, home -----------------------------------------------------------------

void DrawController::OnScrollUpButtonPressed() {
    // Only records the direction; EveryFrame passes it to the scroll view for as long as the
    // button is held.
    scrollVelocity = -scrollVelocityDelta;
}

void DrawController::OnScrollDownButtonPressed() {
    scrollVelocity = scrollVelocityDelta;
}

void DrawController::OnScrollUpButtonReleased() {
    // Both steps are needed: the zero keeps EveryFrame from setting the speed again, and
    // StopMovement ends the motion the view already has.
    scrollVelocity = 0;
    if (Engine::ScrollView* view = scrollRect.Get())
        view->StopMovement();
}

void DrawController::OnScrollDownButtonReleased() {
    OnScrollUpButtonReleased();
}

void DrawController::OnSaveOrLoadCloseButtonPressed() {
    ShowPanel(drawGrid.Get());
}

void DrawController::OnHomeButtonPressed() {
    // Runs up to twice. With moves on the board the first call asks; OnDialogOkButtonPressed then
    // sets the confirmed flag and calls again, which lands here. An empty board leaves without a
    // question.
    if (goToMainPageConfirmed || currentCoordinates.empty()) {
        goToMainPageConfirmed = false;
        waitForGoToMainPageConfirm = false;
        Engine::Runtime::Current().LoadSceneAsync(mainMenuSceneName, Engine::SceneLoadMode::Single);
        return;
    }
    waitForGoToMainPageConfirm = true;
    ShowDialog(warningDialogTitleKey, losingUnsavedMessageKey, true, false);
}

void DrawController::OnNewDrawButtonPressed() {
    if (newDrawConfirmed || currentCoordinates.empty()) {
        // The confirmation is used up here, so the next new drawing with moves on the board asks
        // again.
        newDrawConfirmed = false;
        waitForNewDrawConfirm = false;
        CreateNewGrid();
        return;
    }
    waitForNewDrawConfirm = true;
    ShowDialog(warningDialogTitleKey, losingUnsavedMessageKey, true, false);
}

// ---- The popup -------------------------------------------------------------------------------

void DrawController::ShowDialog(std::string_view titleKey, std::string_view descriptionKey,
                                bool showCancelButton, bool showPreview) {
    DrawPopupController* popup = drawPopupController.Get();
    if (!popup) {
        LogError("There is no popup to show \"" + std::string(descriptionKey) + "\"");
        return;
    }
    // The texts and buttons are set before the popup is activated, so it does not appear with the
    // content of the previous dialog.
    popup->Initialize(titleKey, descriptionKey, showCancelButton, showPreview);
    popup->sceneObject().SetActive(true);
    if (AudioClipPlayer* alert = alertAudioClipPLayer.Get())
        alert->Play();
    else
        Engine::Log::Warning(std::string(kTag) + "There is no alert sound for the popup", &sceneObject());
}

void DrawController::OnDialogOkButtonPressed() {
    // The popup is closed after the chosen action has run. An action that opens a dialog of its
    // own must set this, or its message would be hidden at once.
    bool keepOpen = false;
    if (waitForSaveConfirm) {
        // The waiting flag is turned into a confirmed one and the original handler is called
        // again; with the flag set it skips the question. The branches below work the same way.
        waitForSaveConfirm = false;
        saveConfirmed = true;
        OnSaveButtonPressed();
    } else if (waitForGoToMainPageConfirm) {
        waitForGoToMainPageConfirm = false;
        goToMainPageConfirmed = true;
        OnHomeButtonPressed();
    } else if (waitForNewDrawConfirm) {
        waitForNewDrawConfirm = false;
        newDrawConfirmed = true;
        OnNewDrawButtonPressed();
    } else if (waitForLoadConfirm) {
        waitForLoadConfirm = false;
        loadConfirmed = true;
        OnLoadButtonPressed();
    } else if (waitForExportConfirm) {
        waitForExportConfirm = false;
        exportConfirmed = true;
        OnExportButtonPressed();
        // The export shows its result in this same popup.
        keepOpen = true;
    }
    if (!keepOpen)
        if (DrawPopupController* popup = drawPopupController.Get())
            popup->sceneObject().SetActive(false);
}

void DrawController::OnDialogCloseButtonPressed() {
    // All the waiting flags are dropped, so OK on a later notice cannot carry out an action that
    // was cancelled here.
    waitForSaveConfirm = false;
    waitForGoToMainPageConfirm = false;
    waitForNewDrawConfirm = false;
    waitForLoadConfirm = false;
    waitForExportConfirm = false;
    if (DrawPopupController* popup = drawPopupController.Get())
        popup->sceneObject().SetActive(false);
}

// ---- Export ----------------------------------------------------------------------------------

void DrawController::OnExportButtonPressed() {
    // The card is filled on both passes: before the question, whose popup shows the preview, and
    // again just before the export itself.
    if (CardPreview* card = cardPreview.Get())
        card->SetCoordinates(MovesInOrder());
    else
        LogError("There is no export card preview");
    if (exportConfirmed) {
        // Both flags are reset before exporting, so the next export starts with the question
        // again.
        waitForExportConfirm = false;
        exportConfirmed = false;
        ExportDraw();
        return;
    }
    waitForExportConfirm = true;
    ShowDialog({}, exportDialogMessageKey, true, true);
}

// Starts the export and does not wait for a result here. The outcome is reported through
// ShowExportDoneDialog, which is registered as an operation.
void DrawController::ExportDraw() {
    if (DrawExporter* exporter = drawExporter.Get()) {
        exporter->Export();
        return;
    }
    LogError("There is no exporter; the drawing cannot be exported");
    // The popup still shows the question the child has just answered; it must not say nothing.
    ShowExportDoneDialog(false);
}

// Replaces the question in the popup with the outcome. No waiting flag is set, so OK merely closes
// it.
void DrawController::ShowExportDoneDialog(bool exportEndedCorrectly) {
    if (exportEndedCorrectly)
        ShowDialog({}, exportDoneDialogMessageKey, false, false);
    else
        ShowDialog(warningDialogTitleKey, exportFailedDialogMessageKey, false, false);
}

// ---- Save slots ------------------------------------------------------------------------------

void DrawController::SerializeSaveSlots() {
    // Writes the move count and then the moves of all slots. When a slot shrinks from 5 moves to
    // 3, the keys of moves 3 and 4 are not removed here; reading stops at the count, so they have
    // no effect.
    Engine::SettingsStore& store = Engine::SettingsStore::Current();
    for (int i = 0; i < saveSlotCount; ++i) {
        // A slot missing from saveSlots is written with a count of 0, so it reads back as empty.
        const std::vector<Vec2i>* slot =
            static_cast<size_t>(i) < saveSlots.size() ? &saveSlots[static_cast<size_t>(i)] : nullptr;
        const int count = slot ? static_cast<int>(slot->size()) : 0;
        const std::string countKey = SlotCountKey(i);
        store.SetInt(countKey, count);
        // One buffer per slot: "<count key>[j].x", then the same with its last letter turned to y.
        std::string key;
        for (int j = 0; j < count; ++j) {
            const Vec2i c = (*slot)[static_cast<size_t>(j)];
            key.assign(countKey);
            key += '[';
            key += std::to_string(j);
            key += "].x";
            store.SetInt(key, c.x);
            // Works because the axis letter is the last character of the key; the x value has to
            // be stored before this line.
            key.back() = 'y';
            store.SetInt(key, c.y);
        }
    }
}

void DrawController::DeserializeSaveSlots() {
    const Engine::SettingsStore& store = Engine::SettingsStore::Current();
    // Rebuilt from nothing, with one entry per slot even for empty ones, so an index in saveSlots
    // is also the slot's number.
    saveSlots.clear();
    saveSlots.reserve(saveSlotCount);
    for (int i = 0; i < saveSlotCount; ++i) {
        // A slot that was never saved has no count key and reads as 0 moves.
        int count = store.GetInt(SlotCountKey(i), 0);
        // Only a damaged store holds these; read what can be drawn and say which slot it was.
        if (count < 0 || count > maxDrawSize) {
            Engine::Log::Warning(
                std::string(kTag) + "Save slot " + std::to_string(i) + " holds a move count of " +
                    std::to_string(count) + "; " +
                    (count < 0 ? "it is read as empty"
                               : "only the first " + std::to_string(maxDrawSize) + " moves are read"),
                &sceneObject());
            // A count of -3 becomes 0, and one above maxDrawSize becomes maxDrawSize, which also
            // bounds the reserve and the loop below.
            count = std::clamp(count, 0, maxDrawSize);
        }
        std::vector<Vec2i> moves;
        moves.reserve(static_cast<size_t>(count));
        int skipped = 0;
        for (int j = 0; j < count; ++j) {
            const Vec2i c{store.GetInt(SlotXKey(i, j), 0), store.GetInt(SlotYKey(i, j), 0)};
            // Moves outside the grid are left out and the rest close up: if move 2 of 4 is bad,
            // moves 0, 1 and 3 become a drawing of three.
            if (IsOnGrid(c))
                moves.push_back(c);
            else
                ++skipped;
        }
        if (skipped > 0)
            Engine::Log::Warning(std::string(kTag) + "Save slot " + std::to_string(i) + " holds " +
                                     std::to_string(skipped) + " move(s) outside the grid; they are left out",
                                 &sceneObject());
        saveSlots.push_back(std::move(moves));
    }
}

void DrawController::OnShowSaveButtonPressed() {
    // Preselects the first empty slot: with 0 and 1 filled and 2 empty it picks 2. If all are
    // filled it stays at slot 0, and saving there asks before overwriting.
    int index = 0;
    for (int i = 0; i < saveSlotCount; ++i)
        if (static_cast<size_t>(i) >= saveSlots.size() || saveSlots[static_cast<size_t>(i)].empty()) {
            index = i;
            break;
        }
    SaveSlotButton* slot = static_cast<size_t>(index) < saveSlotButtons.size()
                               ? saveSlotButtons[static_cast<size_t>(index)].Get()
                               : nullptr;
    // Goes through the same handler as a press, so the highlight and lastSaveSlotPressed agree.
    if (slot)
        OnSaveSlotPressed(slot);
    else
        LogError("No save panel button for slot " + std::to_string(index));
    ShowPanel(saveGrid.Get());
}

void DrawController::OnShowLoadButtonPressed() {
    // Stays -1 until a filled slot with a button is found. Such slots have their buttons enabled
    // on the way, and the lowest one is preselected.
    int first = -1;
    for (int i = 0; i < saveSlotCount && static_cast<size_t>(i) < saveSlots.size(); ++i) {
        if (saveSlots[static_cast<size_t>(i)].empty())
            continue;
        SaveSlotButton* slot = static_cast<size_t>(i) < loadSlotButtons.size()
                                   ? loadSlotButtons[static_cast<size_t>(i)].Get()
                                   : nullptr;
        if (!slot) {
            LogError("No load panel button for slot " + std::to_string(i));
            continue;
        }
        if (Engine::UIButton* button = slot->Button())
            button->SetInteractable(true);
        if (first < 0)
            first = i;
    }
    // The index was recorded after its button was checked, so the list entry exists here. With no
    // filled slot the earlier choice is left as it was.
    if (first >= 0)
        OnLoadSlotPressed(loadSlotButtons[static_cast<size_t>(first)].Get());
    ShowPanel(loadGrid.Get());
}

void DrawController::OnSaveSlotPressed(SaveSlotButton* slot) {
    // The save and load panels share this field, so the save and load actions look the slot up in
    // their own button list before using it.
    lastSaveSlotPressed = Engine::Ref<SaveSlotButton>(slot);
    for (const Engine::Ref<SaveSlotButton>& b : saveSlotButtons)
        if (SaveSlotButton* button = b.Get())
            button->SetSelected(button == slot);
}

void DrawController::OnLoadSlotPressed(SaveSlotButton* slot) {
    lastSaveSlotPressed = Engine::Ref<SaveSlotButton>(slot);
    for (const Engine::Ref<SaveSlotButton>& b : loadSlotButtons)
        if (SaveSlotButton* button = b.Get())
            button->SetSelected(button == slot);
}

void DrawController::OnSaveButtonPressed() {
    SaveSlotButton* chosen = lastSaveSlotPressed.Get();
    if (!chosen)
        return;
    // The position in the list is the slot number. A slot chosen on the load panel is not found
    // here and gives -1.
    const int index = IndexOfSlot(saveSlotButtons, chosen);
    if (index < 0 || index >= saveSlotCount) {
        // The slot was chosen on the load panel; saving into it would be a guess.
        LogError("The chosen slot is not one of the save panel's slots");
        return;
    }
    // Guarantees an entry for the index used below; any slots added are empty.
    saveSlots.resize(saveSlotCount);
    // An empty slot is written without a question. A filled one stops here the first time and gets
    // past once OK has set saveConfirmed.
    if (!saveConfirmed && !saveSlots[static_cast<size_t>(index)].empty()) {
        waitForSaveConfirm = true;
        ShowDialog(warningDialogTitleKey, overwriteDialogMessageKey, true, false);
        return;
    }
    // Used up by this save; if it stayed set, the next filled slot would be overwritten without
    // asking.
    saveConfirmed = false;
    waitForSaveConfirm = false;
    ShowPanel(drawGrid.Get());
    saveSlots[static_cast<size_t>(index)] = MovesInOrder();
    SerializeSaveSlots();
    const std::vector<Vec2i>& slot = saveSlots[static_cast<size_t>(index)];
    // Refreshes the pressed button and then its counterpart on the load panel, so both show the
    // drawing just stored.
    chosen->SetCoordinates(slot);
    if (static_cast<size_t>(index) < loadSlotButtons.size())
        if (SaveSlotButton* load = loadSlotButtons[static_cast<size_t>(index)].Get())
            load->SetCoordinates(slot);
}

void DrawController::OnLoadButtonPressed() {
    SaveSlotButton* chosen = lastSaveSlotPressed.Get();
    const int index = IndexOfSlot(loadSlotButtons, chosen);
    if (!chosen || index < 0)
        return;
    // The question is asked only when there are moves to lose; on an empty board the slot loads
    // straight away.
    if (!loadConfirmed && !currentCoordinates.empty()) {
        waitForLoadConfirm = true;
        ShowDialog(warningDialogTitleKey, losingUnsavedMessageKey, true, false);
        return;
    }
    waitForLoadConfirm = false;
    loadConfirmed = false;
    // Clears the old drawing and its redo moves before the slot's moves are added, so the two
    // cannot mix.
    CreateNewGrid();
    if (static_cast<size_t>(index) < saveSlots.size())
        for (const Vec2i c : saveSlots[static_cast<size_t>(index)]) {
            // The move is pushed first, as in the other callers, and drawn without animation so
            // the whole drawing appears within this call.
            currentCoordinates.push_back(c);
            DrawCoordinates(GetGridElement(drawButtons, gridSize, c), c, false);
        }
    ShowPanel(drawGrid.Get());
    // CreateNewGrid switched these buttons off and DrawCoordinates does not touch them, so they
    // are set from the result: an empty slot leaves them off.
    const bool hasMoves = !currentCoordinates.empty();
    SetInteractable(redoButton, false);
    SetInteractable(undoButton, hasMoves);
    SetInteractable(saveButton, hasMoves);
    SetInteractable(newDrawButton, hasMoves);
}
