/*
 * Passes each drag callback on to the wired event for the same stage, within the same call.
 * Nothing is stored between callbacks, so listeners see begin, movement and end in the order in
 * which the event system reports them.
 */
#include "utilities/pointer_drag_coordinator.h"

using Orvale::Utilities::UI::PointerDragCoordinator;

ORVALE_REGISTER_TYPE(PointerDragCoordinator, "Orvale.Utilities.UI.PointerDragCoordinator") {
    type.Field("DragBegun", &PointerDragCoordinator::DragBegun)
        .Field("DragContinued", &PointerDragCoordinator::DragContinued)
        .Field("DragEnded", &PointerDragCoordinator::DragEnded);
}

namespace Orvale::Utilities::UI {

void PointerDragCoordinator::OnBeginDrag(Engine::PointerEvent& event) {
    DragBegun.Invoke(event);
}

void PointerDragCoordinator::OnDrag(Engine::PointerEvent& event) {
    DragContinued.Invoke(event);
}

void PointerDragCoordinator::OnEndDrag(Engine::PointerEvent& event) {
    DragEnded.Invoke(event);
}

} // namespace Orvale::Utilities::UI
