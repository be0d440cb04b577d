#pragma once
// SaveSlotButton ("SaveSlotButton"): one of the 16 slot buttons of the save or the load panel. It
// shows its slot's drawing as a small preview line through 25 markers laid out as a 5 × 5 grid, and
// a highlight while it is the chosen slot. Its click is wired to the board's OnSaveSlotPressed or
// OnLoadSlotPressed with the slot button as argument.

#include "engine/core/component.h"
#include "engine/math/vec.h"

#include <span>
#include <vector>

namespace Engine {
class UIButton;
class UIImage;
} // namespace Engine
class LineWrapper;

class SaveSlotButton : public Engine::Component {
public:
    /// The preview line.
    Engine::Ref<LineWrapper> lineDrawer;
    /// The 25 markers, row-major: index = x + 5 · y.
    std::vector<Engine::Ref<Engine::SceneObject>> points;
    /// The highlight shown while the slot is chosen.
    Engine::Ref<Engine::UIImage> selectedImage;
    /// The slot's button; when not set, the one on the same object is looked up at the first use.
    Engine::Ref<Engine::UIButton> button;

    /// The slot's button (looked up and kept on the first call when not set); may be null.
    Engine::UIButton* Button();
    /// Shows `moves` (in drawing order) as the preview line; an empty list clears it.
    void SetCoordinates(std::span<const Engine::Vec2i> moves);
    /// Shows or hides the highlight.
    void SetSelected(bool value);
    /// Where the marker of `c` lies in the preview line's own space; (0, 0) with an error logged
    /// for a coordinate without a marker.
    Engine::Vec2 GetElementPosition(Engine::Vec2i c) const;
};
