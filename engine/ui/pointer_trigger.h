#pragma once
// The pointer trigger ("Engine.PointerTrigger"): raises wired events when a pointer goes down on
// its object and when that pointer goes up again (anywhere, or when a drag takes the press away),
// for controls that act while they are held, such as scroll buttons. Beside a button it follows
// the button's interactable state: a press on a non-interactable button raises nothing, and the
// release of a press it reported is always reported.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/ui/pointer_event.h"

namespace Engine {

class PointerTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    PointerTrigger() = default;
    PointerTrigger(const PointerTrigger& other);

    /// Raised when a pointer goes down on the object (the left button or a touch).
    WiredEvent<> onPointerDown;
    /// Raised when the pointer whose press was reported goes up.
    WiredEvent<> onPointerUp;

    void OnPointerDown(PointerEvent& event) override;
    void OnPointerUp(PointerEvent& event) override;

private:
    int m_heldPointer = kNone;
    static constexpr int kNone = -1000;
};

} // namespace Engine
