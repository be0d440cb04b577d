/*
 * Forwards each stage of a drag by name to the delegate objects and, when the option is set,
 * switches the controls below this object off during movement and on again at the end. The
 * controls come from a list that is filled at first need and then reused, so the hierarchy is not
 * searched at each movement.
 */
#include "utilities/pointer_drag_dispatcher.h"

#include "engine/ui/ui_selectable.h"
#include "utilities/scene_object_utilities.h"
#include "utilities/ui_button_utilities.h"

using Orvale::Utilities::UI::PointerDragDispatcher;

ORVALE_REGISTER_TYPE(PointerDragDispatcher, "Orvale.Utilities.UI.PointerDragDispatcher") {
    type.Field("makeSelectablesNonInteractive", &PointerDragDispatcher::makeSelectablesNonInteractive)
        .Field("delegates", &PointerDragDispatcher::delegates);
}

namespace Orvale::Utilities::UI {

// An empty result counts as collected too, since the optional is then set. Controls added later
// are left out until LoadSelectables runs again.
const std::vector<Engine::Ref<Engine::UISelectable>>& PointerDragDispatcher::Selectables() {
    if (!selectables)
        return LoadSelectables();
    return *selectables;
}

const std::vector<Engine::Ref<Engine::UISelectable>>& PointerDragDispatcher::LoadSelectables() {
    std::vector<Engine::Ref<Engine::UISelectable>> found;
    for (Engine::UISelectable* s : GetComponentsInChildren<Engine::UISelectable>(true))
        found.emplace_back(s);
    selectables = std::move(found);
    return *selectables;
}

void PointerDragDispatcher::OnBeginDrag(Engine::PointerEvent& event) {
    SceneObjectUtilities::SendMessage(&delegates, "OnBeginDrag", Engine::ToValue(event),
                                      Engine::SendMessageOptions::DontRequireReceiver);
}

void PointerDragDispatcher::OnDrag(Engine::PointerEvent& event) {
    // Repeated at each movement, before the delegates are told, so a control switched on in
    // mid-drag goes off again at the next movement.
    if (makeSelectablesNonInteractive)
        UIButtonUtilities::SetInteractable(&Selectables(), false);
    SceneObjectUtilities::SendMessage(&delegates, "OnDrag", Engine::ToValue(event),
                                      Engine::SendMessageOptions::DontRequireReceiver);
}

void PointerDragDispatcher::OnEndDrag(Engine::PointerEvent& event) {
    SceneObjectUtilities::SendMessage(&delegates, "OnEndDrag", Engine::ToValue(event),
                                      Engine::SendMessageOptions::DontRequireReceiver);
    // Comes after the message, so the delegates handle the end of the drag while the controls are
    // still off.
    if (makeSelectablesNonInteractive)
        UIButtonUtilities::SetInteractable(&Selectables(), true);
}

} // namespace Orvale::Utilities::UI
