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

namespace Engine {

class Selectable : public Component {
public:
    Selectable() = default;
    /// A clone starts unselected; its events keep their scene-data listeners.
    Selectable(const Selectable& other);

    /// Whether the selected piece follows the finger that grabbed it.
    bool canMove = true;
    /// Whether the selected piece turns with a two-finger twist, the wheel or a right-button drag.
    bool canTwist = true;
    /// Raised once when the piece becomes the selected one, with the piece.
    WiredEvent<Selectable*> onSelected;
    /// Raised once when it stops being the selected one, with the piece.
    WiredEvent<Selectable*> onDeselected;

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
