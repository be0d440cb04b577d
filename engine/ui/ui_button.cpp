/*
 * A click with button 0 goes through Press(), the same gate code uses, which raises onClick only
 * while the button is active, enabled and interactable.
 */
#include "engine/ui/ui_button.h"

using Engine::UIButton;
using Engine::UISelectable;

ORVALE_REGISTER_TYPE(UIButton, "Engine.UIButton") {
    type.Base<UISelectable>().Field("onClick", &UIButton::onClick).Operation("Press", &UIButton::Press);
}

namespace Engine {

void UIButton::Press() {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    onClick.Invoke();
}

void UIButton::OnPointerClick(PointerEvent& event) {
    if (event.button != 0)
        return;
    Press();
}

} // namespace Engine
