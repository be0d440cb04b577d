/*
 * Adds an on/off value to the selectable. Clicks go through SetIsOn, and the tick follows the
 * value by its state alpha, apart from the base's tint.
 */
#include "engine/ui/ui_toggle.h"

#include "engine/ui/graphic.h"

namespace Engine {

struct UIToggleFields {
    static constexpr auto isOn = &UIToggle::m_isOn;
    static constexpr auto graphic = &UIToggle::m_graphic;
};

} // namespace Engine

using Engine::UISelectable;
using Engine::UIToggle;
using Engine::UIToggleFields;

ORVALE_REGISTER_TYPE(UIToggle, "Engine.UIToggle") {
    type.Base<UISelectable>()
        .Field("isOn", UIToggleFields::isOn)
        .Field("graphic", UIToggleFields::graphic)
        .Field("onValueChanged", &UIToggle::onValueChanged)
        .Operation("SetIsOn", &UIToggle::SetIsOn)
        .Operation("SetIsOnWithoutNotify", &UIToggle::SetIsOnWithoutNotify);
}

namespace Engine {

void UIToggle::OnEnabled() {
    UISelectable::OnEnabled();
    ShowTick();
}

void UIToggle::ShowTick() {
    if (Graphic* g = m_graphic.Get())
        g->SetStateAlpha(m_isOn ? 1.0f : 0.0f);
}

// The old tick gets full alpha back first, or it would stay hidden if released while off.
void UIToggle::SetGraphic(Graphic* graphic) {
    if (Graphic* old = m_graphic.Get())
        old->SetStateAlpha(1);
    m_graphic = graphic;
    ShowTick();
}

void UIToggle::SetIsOnWithoutNotify(bool on) {
    m_isOn = on;
    ShowTick();
}

void UIToggle::SetIsOn(bool on) {
    // An unchanged value only refreshes the tick and raises no event.
    if (on == m_isOn) {
        ShowTick();
        return;
    }
    // Stored before the event, so listeners reading isOn() see the new value.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void UIToggle::OnPointerClick(PointerEvent& event) {
    if (event.button != 0 || !isActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!m_isOn);
}

} // namespace Engine
