/*
 * Lets one pointer at a time hold the object: a press claims it and raises the down event, and
 * only that pointer's release frees it and raises the up event.
 */
#include "engine/ui/pointer_trigger.h"

#include "engine/ui/ui_selectable.h"

using Engine::PointerTrigger;

ORVALE_REGISTER_TYPE(PointerTrigger, "Engine.PointerTrigger") {
    type.Field("onPointerDown", &PointerTrigger::onPointerDown).Field("onPointerUp", &PointerTrigger::onPointerUp);
}

namespace Engine {

// A clone starts with nothing held.
PointerTrigger::PointerTrigger(const PointerTrigger& other)
    : Component(other), onPointerDown(other.onPointerDown), onPointerUp(other.onPointerUp) {}

void PointerTrigger::OnPointerDown(PointerEvent& event) {
    if (event.button != 0 || m_heldPointer != kNone)
        return;
    // Checked on the press only, so a control that turns non-interactable while held still reports
    // its release.
    if (const UISelectable* control = GetComponent<UISelectable>(); control && !control->IsInteractable())
        return;
    m_heldPointer = event.pointerId;
    onPointerDown.Invoke();
}

void PointerTrigger::OnPointerUp(PointerEvent& event) {
    if (event.pointerId != m_heldPointer)
        return;
    m_heldPointer = kNone;
    onPointerUp.Invoke();
}

} // namespace Engine
