#pragma once
// A piece the child can pick up, drag and twist ("Engine.Selectable"). Touches find it through a
// 2D collider on its object or on one of its children; the runtime's GestureController does the
// picking and moving.
//
// The component's enabled flag is the lock: a disabled selectable cannot be selected or moved,
// and a selected one that stops running (disabled, its object deactivated or destroyed, its scene
// closed) is deselected, raising onDeselected like any other deselection.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"

#include <cstdint>

namespace Engine {

class Selectable : public Component {
public:
    Selectable() = default;
    /// A clone starts unselected; its events keep their scene-data listeners.
    Selectable(const Selectable& other);

    /// Whether the selected piece follows the finger that grabbed it.
    bool canMove = true;
    /// Whether the selected piece turns with a two-finger twist, a tap, the wheel or a right-button
    /// drag.
    bool canTwist = true;
    /// Degrees between the marks a tap on the selected piece turns it to, clockwise; 0 turns nothing.
    float tapTurnDegrees = 0;
    /// Smallest turn that maps the piece's shape onto itself, in degrees (0 reads as 360); a tap
    /// skips the marks the piece would look the same at.
    int32_t turnSymmetry = 360;
    /// Seconds a tap turn takes.
    float tapTurnDuration = 0.15f;
    /// Raised once when the piece becomes the selected one, with the piece.
    WiredEvent<Selectable*> onSelected;
    /// Raised once when it stops being the selected one, with the piece.
    WiredEvent<Selectable*> onDeselected;
    /// Raised when the finger that dragged the piece lifts, with the piece (not after a tap).
    WiredEvent<Selectable*> onDropped;
    /// Raised when a press lands on the piece while it is locked (disabled), with the piece.
    WiredEvent<Selectable*> onLockedPress;

    /// True from the moment it is selected until it is deselected.
    bool isSelected() const { return m_selected; }
    /// Makes this the selected piece (deselecting the previous one); nothing while disabled.
    void Select();
    /// Deselects it when it is the selected piece.
    void Deselect();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class GestureController;
    bool m_selected = false;
};

} // namespace Engine
