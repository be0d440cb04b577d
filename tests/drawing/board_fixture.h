#pragma once
// Fixture of the drawing-board tests: a board built in code the way the drawing scene wires it.
// Grid point (x, y) sits at (250 x, 250 y) in the main line's space, so A1 → E1 is 1000 units; the
// slot buttons and the export card have 25 markers each at (10 x, 10 y); the popup has a title, a
// description, a preview and a cancel button; the alert sound is a short clip. The settings store
// can be filled before the board's first frame, which reads the slots.

#include "tests/support/app_runtime_test.h"

#include "engine/math/vec.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class SceneObject;
class TextLabel;
class UIButton;
class UIPolyline;
} // namespace Engine
namespace Tweens {
class TweenLineSegment;
}
class CardPreview;
class DrawController;
class DrawPopupController;
class LineWrapper;
class SaveSlotButton;

namespace DrawingTesting {

/// The popup texts of the test table.
inline constexpr const char* kTable = "KEY,English\n"
                                      "WarningTitle,Careful\n"
                                      "OverwriteMessage,Replace the drawing in this slot?\n"
                                      "ExportMessage,Save the picture?\n"
                                      "ExportDoneMessage,Picture saved\n"
                                      "ExportFailedMessage,The picture could not be saved\n"
                                      "MaxMovesMessage,The drawing is full\n"
                                      "LosingMessage,The drawing will be lost\n";

/// Grid points as their labels, like "[A1 E1 C2]".
std::string Show(const std::vector<Engine::Vec2i>& moves);

class BoardTest : public Engine::Testing::AppRuntimeTest {
public:
    BoardTest();

    /// Builds the board; its first frame (reading the slots, the empty board) runs on the next Step.
    DrawController* MakeBoard();
    /// MakeBoard and one frame.
    DrawController* StartBoard();
    /// Destroys the board and empties the store, the captured log and the board's buttons, so that a
    /// table's next row builds a fresh board.
    void EndBoard();

    Engine::UIButton* Button(Engine::Vec2i c) const;
    /// Presses the grid point named like "C4".
    void Press(const char* label);
    /// Presses each named point in turn, with `framesBetween` frames after each.
    void PressAll(const std::vector<std::string>& labels, int framesBetween = 0);

    /// The board's moves in drawing order.
    std::vector<Engine::Vec2i> Moves() const;
    /// The grid points the main line runs through, in order (read back from its positions).
    std::vector<Engine::Vec2i> LinePoints() const;
    /// The move-list and card-list labels' texts, in order.
    std::vector<std::string> ListTexts() const;
    std::vector<std::string> CardListTexts() const;
    /// The grid points whose buttons are not interactable.
    std::vector<Engine::Vec2i> LockedGridPoints() const;
    /// Alert sounds playing now.
    int AlertsPlaying() const;
    bool PopupShown() const;
    /// The popup's description text ("" when none).
    std::string PopupMessage() const;
    /// Stores a slot the way the board writes it.
    void StoreSlot(int slot, const std::vector<Engine::Vec2i>& moves);
    /// Gives the board the stand-in exporter, on the board's object.
    void AttachStandInExporter();
    /// The points of a preview line, in order.
    static std::vector<Engine::Vec2> PreviewPoints(const LineWrapper* line);

    static Engine::Vec2i At(const char* label) { return {label[0] - 'A', label[1] - '1'}; }
    static std::vector<Engine::Vec2i> Path(const std::vector<std::string>& labels);

    DrawController* board = nullptr;
    std::vector<Engine::UIButton*> grid;
    Engine::UIButton* undo = nullptr;
    Engine::UIButton* redo = nullptr;
    Engine::UIButton* newDraw = nullptr;
    Engine::UIButton* save = nullptr;
    Engine::UIButton* exportButton = nullptr;
    Engine::SceneObject* drawGrid = nullptr;
    Engine::SceneObject* saveGrid = nullptr;
    Engine::SceneObject* loadGrid = nullptr;
    Engine::SceneObject* list = nullptr;
    Engine::SceneObject* cardList = nullptr;
    LineWrapper* mainLine = nullptr;
    Tweens::TweenLineSegment* effect = nullptr;
    DrawPopupController* popup = nullptr;
    Engine::TextLabel* popupTitle = nullptr;
    Engine::TextLabel* popupMessage = nullptr;
    Engine::SceneObject* popupPreview = nullptr;
    Engine::SceneObject* popupCancel = nullptr;
    std::vector<SaveSlotButton*> saveSlots;
    std::vector<SaveSlotButton*> loadSlots;
    CardPreview* card = nullptr;
    std::shared_ptr<Engine::AudioClip> alertClip;
    /// Scene loads asked for, for tests that count them.
    int homeLoads = 0;
};

} // namespace DrawingTesting
