#pragma once
// The toggle ("Engine.UIToggle"): a control with an on/off state that a click flips; its tick
// graphic shows while it is on, and onValueChanged tells the new state.

#include "engine/core/wired_event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_selectable.h"

namespace Engine {

class UIToggle : public UISelectable, public IPointerClickHandler {
public:
    UIToggle() = default;
    UIToggle(const UIToggle& other) = default;

    /// Raised with the new state whenever it changes through SetIsOn or a click.
    WiredEvent<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    /// Sets the state; a change raises onValueChanged.
    void SetIsOn(bool on);
    /// Sets the state without raising onValueChanged (restoring saved settings).
    void SetIsOnWithoutNotify(bool on);
    /// The graphic shown while on (the tick).
    Graphic* graphic() const { return m_graphic.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEvent& event) override;

protected:
    void OnEnabled() override;

private:
    friend struct UIToggleFields;
    void ShowTick();

    bool m_isOn = true;
    Ref<Graphic> m_graphic;
};

} // namespace Engine
