#pragma once
// PointerDragCoordinator ("Orvale.Utilities.UI.PointerDragCoordinator"): turns the three drag
// notifications of the UI event system into three wired events carrying the pointer event, so that
// scene data can wire a drag to any operation that takes one.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/ui/pointer_event.h"

namespace Orvale::Utilities::UI {

class PointerDragCoordinator : public Engine::Component,
                               public Engine::IBeginDragHandler,
                               public Engine::IDragHandler,
                               public Engine::IEndDragHandler {
public:
    /// A wired event with one argument, the pointer event.
    class PointerWiredEvent : public Engine::WiredEvent<Engine::PointerEvent> {};

    /// Raised with the pointer event when a drag begins, at each movement, and when it ends.
    PointerWiredEvent DragBegun;
    PointerWiredEvent DragContinued;
    PointerWiredEvent DragEnded;

    void OnBeginDrag(Engine::PointerEvent& event) override;
    void OnDrag(Engine::PointerEvent& event) override;
    void OnEndDrag(Engine::PointerEvent& event) override;
};

} // namespace Orvale::Utilities::UI

namespace Engine {
template <>
struct FieldTraits<Orvale::Utilities::UI::PointerDragCoordinator::PointerWiredEvent>
    : FieldTraits<WiredEvent<PointerEvent>> {
    static FieldResult Read(Orvale::Utilities::UI::PointerDragCoordinator::PointerWiredEvent& out,
                            const DataNode& node, FieldReadContext& ctx, const std::string& path) {
        return FieldTraits<WiredEvent<PointerEvent>>::Read(out, node, ctx, path);
    }
};
} // namespace Engine
