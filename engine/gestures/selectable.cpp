/*
 * Connects a selectable piece to the gesture controller of the current runtime. Selecting and
 * enabling go through For, which makes the controller if there is none, while deselecting and
 * disabling only look up an existing one. The m_selected flag lets both of those return early for
 * a piece that is not selected.
 */
#include "engine/gestures/selectable.h"

#include "engine/core/runtime.h"
#include "engine/gestures/gesture_controller.h"

namespace Engine {

ORVALE_REGISTER_TYPE(Selectable, "Engine.Selectable") {
    type.Field("canMove", &Selectable::canMove)
        .Field("canTwist", &Selectable::canTwist)
        .Field("onSelected", &Selectable::onSelected)
        .Field("tapTurnDegrees", &Selectable::tapTurnDegrees)
        .Field("turnSymmetry", &Selectable::turnSymmetry)
        .Field("tapTurnDuration", &Selectable::tapTurnDuration)
        .Field("onDeselected", &Selectable::onDeselected)
        .Field("onDropped", &Selectable::onDropped)
        .Field("onLockedPress", &Selectable::onLockedPress)
        .Operation("Select", &Selectable::Select)
        .Operation("Deselect", &Selectable::Deselect);
}

// m_selected is left out of the list on purpose, so it takes its default of false: the controller
// still holds the original, not the copy.
Selectable::Selectable(const Selectable& other)
    : Component(other), canMove(other.canMove), canTwist(other.canTwist), tapTurnDegrees(other.tapTurnDegrees),
      turnSymmetry(other.turnSymmetry), tapTurnDuration(other.tapTurnDuration), onSelected(other.onSelected),
      onDeselected(other.onDeselected), onDropped(other.onDropped), onLockedPress(other.onLockedPress) {}

void Selectable::Select() {
    if (Runtime* runtime = Runtime::CurrentOrNull())
        GestureController::For(*runtime).Select(this);
}

void Selectable::Deselect() {
    if (!m_selected)
        return;
    // ForOrNull keeps a deselection from making a controller. Without one, only the flag is
    // cleared and onDeselected is not raised here.
    if (GestureController* controller = GestureController::ForOrNull(Runtime::CurrentOrNull()))
        controller->Release(*this, true);
    else
        m_selected = false;
}

void Selectable::OnEnabled() {
    // The first piece that can be touched brings the gestures to life, so scenes need no extra
    // object for them.
    if (Runtime* runtime = Runtime::CurrentOrNull())
        GestureController::For(*runtime);
}

void Selectable::OnDisabled() {
    if (!m_selected)
        return;
    // Release gets the piece itself, so the controller can forget it before it goes away.
    if (GestureController* controller = GestureController::ForOrNull(Runtime::CurrentOrNull()))
        controller->Release(*this, true);
    else
        m_selected = false;
}

} // namespace Engine
