#pragma once
// PointerDragDispatcher ("Orvale.Utilities.UI.PointerDragDispatcher"): forwards the drag
// notifications by name ("OnBeginDrag", "OnDrag", "OnEndDrag", with the pointer event) to a list
// of delegate objects, none of which is required to take them, and optionally keeps its own
// controls from reacting while a drag is in progress.
//
// The controls stay interactive at the begin of a drag and are switched off at its first movement
// (a press that never moves leaves them alone); the end of the drag switches all of them on, also
// those that were off before. They are collected once, at first need, inactive ones included.

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"

#include <optional>
#include <vector>

namespace Engine {
class UISelectable;
}

namespace Orvale::Utilities::UI {

class PointerDragDispatcher : public Engine::Component,
                              public Engine::IBeginDragHandler,
                              public Engine::IDragHandler,
                              public Engine::IEndDragHandler {
public:
    bool MakeSelectablesNonInteractive() const { return makeSelectablesNonInteractive; }
    /// The controls of this object and all its descendants, collected on first read.
    const std::vector<Engine::Ref<Engine::UISelectable>>& Selectables();
    /// The receivers of the forwarded notifications, in order.
    std::vector<Engine::Ref<Engine::SceneObject>>& Delegates() { return delegates; }
    /// Collects the controls anew and returns them.
    const std::vector<Engine::Ref<Engine::UISelectable>>& LoadSelectables();

    void OnBeginDrag(Engine::PointerEvent& event) override;
    void OnDrag(Engine::PointerEvent& event) override;
    void OnEndDrag(Engine::PointerEvent& event) override;

    bool makeSelectablesNonInteractive = false;
    std::optional<std::vector<Engine::Ref<Engine::UISelectable>>> selectables;
    std::vector<Engine::Ref<Engine::SceneObject>> delegates;
};

} // namespace Orvale::Utilities::UI
