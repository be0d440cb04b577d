#pragma once
// DrawController ("DrawController"): the drawing scene's one controller. It owns the 5 × 5 grid of
// point buttons, the move stack and its redo stack, the move list (in a scroll view) and the card
// list of the export card, the board's path on the main line, the three panels (board, save slots,
// load slots), the 16 save slots in the settings store and the one popup with its dialog state
// machine.
//
// Timing: an accepted press grows the newest segment on the effect line at 5000 UI units per second
// of real time, then hands it to the main line; redo and load draw at once. A press, undo, redo, new
// drawing or load that comes while a segment still grows finishes that segment first, so the main
// line always matches the move stack. One frame after every move the move list scrolls to its end.
// Every frame the back key closes a slot panel, else the popup, else goes home.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ScrollView;
class Template;
class UIButton;
} // namespace Engine
namespace Tweens {
class TweenLineSegment;
}
class AudioClipPlayer;
class CardPreview;
class DrawExporter;
class DrawListElement;
class DrawPopupController;
class LineWrapper;
class SaveSlotButton;

class DrawController : public Engine::Component {
public:
    /// Points per row and per column.
    static constexpr int gridSize = 5;
    /// Number of save slots.
    static constexpr int saveSlotCount = 16;
    /// Most moves in one drawing.
    static constexpr int maxDrawSize = 60;
    /// Speed of the scroll buttons, in UI units per second.
    static constexpr float scrollVelocityDelta = 500.0f;
    /// Speed of the growing segment, in UI units per second.
    static constexpr float drawEffectSpeed = 5000.0f;
    /// Column labels, indexed by x.
    static constexpr std::array<std::string_view, 5> xNames{"A", "B", "C", "D", "E"};
    /// Row labels, indexed by y.
    static constexpr std::array<std::string_view, 5> yNames{"1", "2", "3", "4", "5"};
    /// The settings-key prefix of the save slots: "DrawController.saveSlots" and U+030B (CC 8B).
    static constexpr std::string_view kSaveSlotsPrefix = "DrawController.saveSlots\xCC\x8B";

    // ---- Scene data ------------------------------------------------------------------------

    /// The 25 grid point buttons, row-major: index = x + 5 · y (x = column A…E, y = row 1…5).
    std::vector<Engine::Ref<Engine::UIButton>> drawButtons;
    /// Parent of the move-list labels (the scroll view's content).
    Engine::Ref<Engine::SceneObject> listTransform;
    /// Parent of the card-list labels on the export card.
    Engine::Ref<Engine::SceneObject> cardListTransform;
    /// Move-list label templates, one per column, indexed by x.
    std::vector<std::shared_ptr<Engine::Template>> listElementTemplates;
    /// Card-list label templates, one per column, indexed by x.
    std::vector<std::shared_ptr<Engine::Template>> cardListElementTemplates;
    /// The export card's drawing.
    Engine::Ref<CardPreview> cardPreview;
    /// The scroll view of the move list.
    Engine::Ref<Engine::ScrollView> scrollRect;
    /// The three panels; one of them is active at a time.
    Engine::Ref<Engine::SceneObject> drawGrid;
    Engine::Ref<Engine::SceneObject> saveGrid;
    Engine::Ref<Engine::SceneObject> loadGrid;
    /// The board's path; shares its parent space with the grid buttons.
    Engine::Ref<LineWrapper> mainLineDrawer;
    /// The growing-segment effect, on its own object with its own two-point line.
    Engine::Ref<Tweens::TweenLineSegment> tweenLineEffect;
    /// The 16 slot buttons of the save panel and of the load panel, slot i at index i.
    std::vector<Engine::Ref<SaveSlotButton>> saveSlotButtons;
    std::vector<Engine::Ref<SaveSlotButton>> loadSlotButtons;
    /// New drawing, open the save panel, export.
    Engine::Ref<Engine::UIButton> newDrawButton;
    Engine::Ref<Engine::UIButton> saveButton;
    Engine::Ref<Engine::UIButton> exportButton;
    /// Undo and redo.
    Engine::Ref<Engine::UIButton> undoButton;
    Engine::Ref<Engine::UIButton> redoButton;
    /// The popup.
    Engine::Ref<DrawPopupController> drawPopupController;
    /// Localization keys of the popup texts.
    std::string warningDialogTitleKey;
    std::string overwriteDialogMessageKey;
    std::string exportDialogMessageKey;
    std::string exportDoneDialogMessageKey;
    std::string exportFailedDialogMessageKey;
    std::string maxMovesDialoMessageKey;
    std::string losingUnsavedMessageKey;
    /// The scene the home button opens.
    std::string mainMenuSceneName = "MainMenu";
    /// Played whenever the popup opens.
    Engine::Ref<AudioClipPlayer> alertAudioClipPLayer;
    /// Turns the export card into a picture; may be absent (export is then reported as failed).
    Engine::Ref<DrawExporter> drawExporter;

    // ---- Run time --------------------------------------------------------------------------

    /// The 16 stored drawings, moves in drawing order; read before the first frame, changed by a save.
    std::vector<std::vector<Engine::Vec2i>> saveSlots;
    /// The slot button chosen last, in either panel.
    Engine::Ref<SaveSlotButton> lastSaveSlotPressed;
    /// The moves; back = newest.
    std::vector<Engine::Vec2i> currentCoordinates;
    /// Undone moves; back = most recently undone.
    std::vector<Engine::Vec2i> redoCoordinates;
    /// Move-list and card-list labels, back = newest; as high as the move stack (an entry is
    /// absent where a label could not be made).
    std::vector<Engine::Ref<DrawListElement>> drawListElements;
    std::vector<Engine::Ref<DrawListElement>> cardDrawListElements;
    /// Scroll-button velocity; 0 while no scroll button is held.
    float scrollVelocity = 0;
    /// The grid button of the newest move (kept when the moves are gone).
    Engine::Ref<Engine::UIButton> lastPressedButton;
    /// The dialog state machine: a wait flag per confirmable action (its dialog is showing) and a
    /// confirmed flag (set by OK just before the action runs again).
    bool newDrawConfirmed = false;
    bool waitForNewDrawConfirm = false;
    bool waitForExportConfirm = false;
    bool exportConfirmed = false;
    bool saveConfirmed = false;
    bool waitForSaveConfirm = false;
    bool waitForLoadConfirm = false;
    bool loadConfirmed = false;
    bool goToMainPageConfirmed = false;
    bool waitForGoToMainPageConfirm = false;

    // ---- Grid helpers ----------------------------------------------------------------------

    /// list[coords.x + gridSize · coords.y], or null when that index is outside the list.
    template <class T>
    static T* GetGridElement(const std::vector<Engine::Ref<T>>& list, int gridSize, Engine::Vec2i coords) {
        const long index = static_cast<long>(coords.x) + static_cast<long>(gridSize) * coords.y;
        if (coords.x < 0 || coords.y < 0 || index >= static_cast<long>(list.size()))
            return nullptr;
        return list[static_cast<size_t>(index)].Get();
    }
    /// (i mod gridSize, i div gridSize) for the element's position i in the list; (−1, 0) when absent.
    template <class T>
    static Engine::Vec2i GetGridIndexOf(const std::vector<Engine::Ref<T>>& list, int gridSize,
                                        const T* element) {
        int i = -1;
        for (size_t k = 0; k < list.size(); ++k)
            if (element && list[k].Get() == element) {
                i = static_cast<int>(k);
                break;
            }
        return {i % gridSize, i / gridSize};
    }
    /// The label of a grid coordinate: column letter then row digit ("B3" for (1, 2)); "?" outside the grid.
    static std::string CoordinateLabel(Engine::Vec2i coords);
    /// The settings keys of slot i: its move count, and x and y of its move j.
    static std::string SlotCountKey(int slot);
    static std::string SlotXKey(int slot, int move);
    static std::string SlotYKey(int slot, int move);

    // ---- UI handlers -----------------------------------------------------------------------

    /// A grid point: adds a move unless it repeats the newest one or the drawing is full.
    void OnDrawButtonPressed(Engine::UIButton* button);
    /// Takes back the newest move.
    void OnUndoButtonPressed();
    /// Puts back the move undone last.
    void OnRedoButtonPressed();
    /// Empties the board, asking first when it holds moves.
    void OnNewDrawButtonPressed();
    /// Opens the main menu, asking first when the board holds moves.
    void OnHomeButtonPressed();
    /// OK: confirms the first pending action (save, home, new drawing, load, export) and runs it.
    void OnDialogOkButtonPressed();
    /// Cancel (or the back key): drops every pending action and closes the popup.
    void OnDialogCloseButtonPressed();
    /// The scroll buttons: the move list moves while one is held.
    void OnScrollUpButtonPressed();
    void OnScrollUpButtonReleased();
    void OnScrollDownButtonPressed();
    void OnScrollDownButtonReleased();
    /// Closes the save or load panel and shows the board.
    void OnSaveOrLoadCloseButtonPressed();
    /// Opens the save panel with the first empty slot chosen (slot 0 when all are full).
    void OnShowSaveButtonPressed();
    /// Opens the load panel, making the stored drawings' buttons interactable and choosing the first.
    void OnShowLoadButtonPressed();
    /// A slot of the save panel: it becomes the chosen slot.
    void OnSaveSlotPressed(SaveSlotButton* slot);
    /// A slot of the load panel: it becomes the chosen slot.
    void OnLoadSlotPressed(SaveSlotButton* slot);
    /// Save on the save panel: stores the drawing into the chosen slot, asking before overwriting.
    void OnSaveButtonPressed();
    /// Load on the load panel: replaces the board by the chosen slot's drawing, asking first when
    /// the board holds moves.
    void OnLoadButtonPressed();
    /// Export: shows the drawing on the card and asks; OK exports.
    void OnExportButtonPressed();

    // ---- Operations ------------------------------------------------------------------------

    /// Fills the popup, shows it and plays the alert sound. An empty title key hides the title.
    void ShowDialog(std::string_view titleKey, std::string_view descriptionKey, bool showCancelButton,
                    bool showPreview);
    /// Empties the board: labels, stacks, line, the board's buttons, and shows the board panel.
    void CreateNewGrid();
    /// Shows a move that is already on the stack: its labels, its point on the line (growing when
    /// `animate` and it is not the first), and marks its button as the newest.
    void DrawCoordinates(Engine::UIButton* button, Engine::Vec2i coords, bool animate);
    /// Removes the newest labels and the newest point of the line.
    void RemoveLastCoordinates();
    /// Hands the export card to the exporter.
    void ExportDraw();
    /// The export's result in the popup: the done notice, or the failed notice.
    void ShowExportDoneDialog(bool exportEndedCorrectly);
    /// Writes all 16 slots into the settings store (stale keys of longer drawings stay).
    void SerializeSaveSlots();
    /// Reads all 16 slots from the settings store; damaged values are skipped with a warning.
    void DeserializeSaveSlots();
    /// Completes a segment that is still growing: its point goes onto the main line now.
    void FinishPendingLinePoint();
    /// True while a segment grows on the effect line.
    bool IsDrawingLinePoint() const { return m_pendingPoint.has_value(); }

protected:
    void BeforeFirstFrame() override;
    void EveryFrame() override;
    void OnDisabled() override;

private:
    Engine::Routine DrawLinePointAnimated(Engine::UIButton* target);
    Engine::Routine RepositionScrollRect();
    /// Appends the button's local position to the main line.
    void DrawLinePoint(Engine::UIButton* button);
    /// Clones one move-list and one card-list label for `coords` (the "DrawListElement" step; the
    /// name is the label component's).
    void AddDrawListElements(Engine::Vec2i coords);
    /// Activates one of the three panels and deactivates the other two.
    void ShowPanel(Engine::SceneObject* panel);
    /// The moves in drawing order.
    std::vector<Engine::Vec2i> MovesInOrder() const { return currentCoordinates; }
    /// Index of `slot` in `buttons`, or −1.
    static int IndexOfSlot(const std::vector<Engine::Ref<SaveSlotButton>>& buttons,
                           const SaveSlotButton* slot);
    static void SetInteractable(const Engine::Ref<Engine::UIButton>& button, bool interactable);
    void LogError(const std::string& message) const;

    /// The point the growing segment ends at, while one grows.
    std::optional<Engine::Vec2> m_pendingPoint;
    Engine::RoutineHandle m_lineRoutine;
};
