#pragma once
// The button ("Engine.UIButton"): a control that raises onClick when it is clicked while
// interactable.

#include "engine/core/wired_event.h"
#include "engine/ui/ui_selectable.h"

namespace Engine {

class UIButton : public UISelectable, public IPointerClickHandler {
public:
    UIButton() = default;
    UIButton(const UIButton& other) = default;

    /// Raised on every click while the button is interactable.
    WiredEvent<> onClick;

    /// Clicks the button from code (does nothing while it is not interactable).
    void Press();
    void OnPointerClick(PointerEvent& event) override;
};

} // namespace Engine
