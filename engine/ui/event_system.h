#pragma once
// The event system ("Engine.EventSystem"): each frame, in the event phase, turns the touches and
// the mouse of engine/input into pointer events for the UI — enter and exit, down, up, click,
// initialize-potential-drag, begin drag (once the pointer has moved the drag threshold from
// where it went down), drag and end drag — delivered to the topmost graphic's nearest handler.
//
// While it runs, a press on a graphic that takes raycasts is claimed for the UI (UIPressClaim), so
// the gesture layer leaves pieces under a button alone.
//
// A press on one object that turns into a drag handled by another (a button inside a scroll
// view) takes the press away: the pressed object gets its up event and no click.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/ui/pointer_event.h"

#include <map>
#include <vector>

namespace Engine {

class EventSystem : public Component {
public:
    EventSystem() = default;
    /// A copy (cloning) starts without pointers and without its frame hook.
    EventSystem(const EventSystem& other);
    ~EventSystem() override;

    /// The running event system that processes input, or null.
    static EventSystem* current();

    /// Distance in screen pixels a pointer moves from its press before a drag begins.
    int pixelDragThreshold() const { return m_pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_pixelDragThreshold = pixels > 0 ? pixels : 0; }

    /// Every running raycaster's hits under `event.position`: higher canvas sort order first, then
    /// topmost first within a canvas.
    void RaycastAll(const PointerEvent& event, std::vector<RaycastResult>& results);
    /// True when the pointer (any pointer for -1) is over a graphic that takes raycasts.
    bool IsPointerOverUI(int pointerId = -1) const;
    /// The state of a pointer that is down or hovering, or null.
    const PointerEvent* GetPointer(int pointerId) const;

    /// Handles this frame's input; the event phase calls it for the current event system.
    void Process();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct EventSystemFields;

    void Press(PointerEvent& ev);
    void Drag(PointerEvent& ev);
    void Release(PointerEvent& ev, bool canceled);
    void UpdateHover(PointerEvent& ev, SceneObject* newEnter);
    void Raycast(PointerEvent& ev);

    int m_pixelDragThreshold = 10;
    std::map<int, PointerEvent> m_pointers;
    std::vector<RaycastResult> m_results;
    Vec2 m_lastMouse{-1, -1};
    int m_hook = 0;
    ScopedConnection m_claim;
};

} // namespace Engine
