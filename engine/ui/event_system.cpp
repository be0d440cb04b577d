/*
 * Drives UI pointer handling once per frame from a hook in the event phase. Process() brings
 * layouts up to date, then takes each touch through raycast, press or hover, drag and release, and
 * lastly deals with mouse hover and the wheel. The state of a pointer lives in m_pointers between
 * frames, so Press() records the targets that Drag() and Release() later act on. Several systems
 * may be enabled, but only the one current() returns processes input. Handlers run in the middle
 * of these steps, which is why targets are read again through their references.
 */
#include "engine/ui/event_system.h"

#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/ui_press_claim.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/internal/component_kind.h"

#include <algorithm>

namespace Engine {

// Befriended by EventSystem, so the registration below can name the private member.
struct EventSystemFields {
    static constexpr auto pixelDragThreshold = &EventSystem::m_pixelDragThreshold;
};

} // namespace Engine

using Engine::EventSystem;
using Engine::EventSystemFields;

ORVALE_REGISTER_TYPE(EventSystem, "Engine.EventSystem") {
    type.Field("pixelDragThreshold", EventSystemFields::pixelDragThreshold);
}

namespace Engine {

namespace {

// The hover pointer of the mouse while no button is held.
constexpr int kMousePointer = -1;

bool Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* o) {
    for (const auto& r : list)
        if (r.Get() == o)
            return true;
    return false;
}

} // namespace

// Copies only the threshold. If m_hook were copied too, destroying the clone would remove the hook
// of the original.
EventSystem::EventSystem(const EventSystem& other)
    : Component(other), m_pixelDragThreshold(other.m_pixelDragThreshold) {}

// The runtime may already be gone at this point, hence the lookup that can give null.
EventSystem::~EventSystem() {
    if (m_hook)
        if (Runtime* rt = Runtime::CurrentOrNull())
            rt->RemoveHook(m_hook);
}

EventSystem* EventSystem::current() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt)
        return nullptr;
    // The first running system in the list wins; one waiting for destruction is passed over, so
    // another can take over at once.
    for (EventSystem* e : Detail::ActiveOfKind<EventSystem>(*rt))
        if (e->isActiveAndEnabled() && !e->IsDestroyPending())
            return e;
    return nullptr;
}

void EventSystem::OnEnabled() {
    if (!m_hook) {
        Ref<EventSystem> self(this);
        // The hook holds a Ref and looks the system up on each call instead of keeping a raw
        // pointer. The comparison with current() stops two enabled systems from handling the same
        // touch twice.
        m_hook = Runtime::Current().AddHook(FramePhase::Events, [self] {
            EventSystem* es = self.Get();
            if (es && es->isActiveAndEnabled() && EventSystem::current() == es)
                es->Process();
        });
    }
    // A press on any graphic that takes raycasts (a button, a popup's panel or dim) belongs to the
    // UI, so world pieces under it are not picked up.
    Ref<EventSystem> self(this);
    // The probe uses its own event and hit list, so a query arriving at any time leaves m_pointers
    // and m_results as they are.
    m_claim = UIPressClaim::Set([self](Vec2 screenPoint) {
        EventSystem* es = self.Get();
        if (!es || !es->isActiveAndEnabled())
            return false;
        PointerEvent probe;
        probe.position = screenPoint;
        std::vector<RaycastResult> hits;
        es->RaycastAll(probe, hits);
        return !hits.empty();
    });
}

// The claim and the hook go first, so no new input comes in while the held pointers are being
// released. Release() is called as canceled: the objects get their up and end-drag events but no
// click.
void EventSystem::OnDisabled() {
    m_claim.Disconnect();
    if (m_hook) {
        Runtime::Current().RemoveHook(m_hook);
        m_hook = 0;
    }
    // Pointers held while the system goes away leave their objects and end their drags.
    for (auto& [id, ev] : m_pointers)
        if (ev.pointerPress || ev.pointerDrag)
            Release(ev, true);
    m_pointers.clear();
}

void EventSystem::RaycastAll(const PointerEvent& event, std::vector<RaycastResult>& results) {
    results.clear();
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt)
        return;
    for (GraphicRaycaster* r : Detail::ActiveOfKind<GraphicRaycaster>(*rt))
        if (r->isActiveAndEnabled())
            r->Raycast(event, results);
    // Hits of canvases with a higher sort order come first; within one canvas the raycaster
    // already put the topmost first, and a stable sort keeps that.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.sortingOrder > b.sortingOrder;
    });
    // Each raycaster numbered its hits in the order they were appended; after sorting, the numbers
    // must be given anew to match the final positions.
    for (size_t i = 0; i < results.size(); ++i)
        results[i].index = static_cast<int>(i);
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    // The value -1 is also the id of the hover pointer, but here it matches every entry, held
    // touches included.
    for (const auto& [id, ev] : m_pointers)
        if ((pointerId == -1 || id == pointerId) && ev.pointerCurrentRaycast.isValid())
            return true;
    return false;
}

const PointerEvent* EventSystem::GetPointer(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : &it->second;
}

void EventSystem::Raycast(PointerEvent& ev) {
    // m_results is a reused buffer that keeps its capacity between calls. Only the front hit is
    // kept, and clearing the rest drops the references to their objects.
    RaycastAll(ev, m_results);
    ev.pointerCurrentRaycast = m_results.empty() ? RaycastResult{} : m_results.front();
    m_results.clear();
}

// Moves the hover from the old chain of parents to the new one. With A > B > C hovered and A > B >
// D next, B is the common ancestor: C gets an exit, D an enter, and A and B hear nothing. A null
// newEnter finds no common ancestor, so the whole chain is left.
void EventSystem::UpdateHover(PointerEvent& ev, SceneObject* newEnter) {
    SceneObject* oldEnter = ev.pointerEnter.Get();
    if (oldEnter == newEnter)
        return;
    // The objects from the old one up to the first common ancestor are left; from the new one
    // up to it are entered.
    const SceneObject* common = nullptr;
    for (SceneObject* a = oldEnter; a && !common; a = a->parent())
        for (SceneObject* b = newEnter; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    for (SceneObject* o = oldEnter; o && o != common; o = o->parent()) {
        UIEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(ev); });
        // Also drops entries whose object no longer exists.
        std::erase_if(ev.hovered, [o](const Ref<SceneObject>& r) { return r.Get() == o || !r; });
    }
    ev.pointerEnter = newEnter;
    // The chain is collected before any enter handler runs, so a handler that changes parents does
    // not alter who is entered.
    std::vector<SceneObject*> entered;
    for (SceneObject* o = newEnter; o && o != common; o = o->parent())
        entered.push_back(o);
    for (SceneObject* o : entered) {
        UIEvents::Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(ev); });
        if (!Contains(ev.hovered, o))
            ev.hovered.emplace_back(o);
    }
}

// Starts a press at the pointer's current raycast hit, which the caller must have refreshed first.
// Hover is updated before the down event, so an object is entered before it is pressed.
void EventSystem::Press(PointerEvent& ev) {
    ev.eligibleForClick = true;
    ev.delta = {0, 0};
    ev.dragging = false;
    ev.useDragThreshold = true;
    ev.pressPosition = ev.position;
    ev.pointerPressRaycast = ev.pointerCurrentRaycast;
    ev.used = false;
    SceneObject* hit = ev.pointerCurrentRaycast.sceneObject.Get();
    UpdateHover(ev, hit);

    SceneObject* pressed = UIEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(ev); });
    // Without a down handler the click handler still takes the press, so it can be clicked.
    if (!pressed)
        pressed = UIEvents::GetEventHandler<IPointerClickHandler>(hit);
    const float now = Runtime::CurrentOrNull() ? static_cast<float>(Runtime::Current().realTime()) : 0.0f;
    if (pressed && pressed == ev.lastPress.Get() && now - ev.clickTime < 0.3f)
        ++ev.clickCount;
    else
        ev.clickCount = 1;
    ev.clickTime = now;
    ev.pointerPress = pressed;
    ev.rawPointerPress = hit;
    // The drag target is looked up apart from the pressed object and may be a different one, such
    // as a scroll view around a button. Drag() settles which of them keeps the pointer.
    ev.pointerDrag = UIEvents::GetEventHandler<IDragHandler>(hit);
    if (SceneObject* drag = ev.pointerDrag.Get())
        UIEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(ev); });
}

void EventSystem::Drag(PointerEvent& ev) {
    SceneObject* drag = ev.pointerDrag.Get();
    if (!drag)
        return;
    if (!ev.dragging) {
        const float threshold = static_cast<float>(m_pixelDragThreshold);
        // Squared lengths avoid a square root: with a threshold of 10, a move of (6, 8) gives 36 +
        // 64 = 100 and starts the drag. A threshold of 0 starts it without any movement.
        const bool far = (ev.position - ev.pressPosition).SqrMagnitude() >= threshold * threshold;
        if (!ev.useDragThreshold || far) {
            UIEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(ev); });
            ev.dragging = true;
            // A drag is never a click, also when the dragged object took the press itself.
            ev.eligibleForClick = false;
        }
    }
    if (!ev.dragging)
        return;
    // The drag takes the press away from another object that was pressed.
    if (SceneObject* pressed = ev.pointerPress.Get(); pressed && pressed != drag) {
        UIEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(ev); });
        ev.eligibleForClick = false;
        // Clearing the press here keeps Release() from sending a second up event to the same
        // object.
        ev.pointerPress = nullptr;
        ev.rawPointerPress = nullptr;
    }
    // The target is read again because the begin-drag and up handlers above may have destroyed it.
    if (ev.IsPointerMoving())
        if (SceneObject* d = ev.pointerDrag.Get())
            UIEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(ev); });
}

// Ends a press in a fixed order: up, click, end drag, then exit. Canceling suppresses only the
// click, so a control still leaves its pressed state and a begun drag still ends. The targets are
// cleared only after the handlers have run, so these can still read them from the event.
void EventSystem::Release(PointerEvent& ev, bool canceled) {
    if (SceneObject* pressed = ev.pointerPress.Get())
        UIEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(ev); });
    SceneObject* clickTarget =
        UIEvents::GetEventHandler<IPointerClickHandler>(ev.pointerCurrentRaycast.sceneObject.Get());
    // The click handler now under the pointer must be the object that took the press: pressing a
    // button and sliding off it before lifting gives no click.
    if (!canceled && ev.eligibleForClick && ev.pointerPress.Get() && ev.pointerPress.Get() == clickTarget)
        UIEvents::Execute<IPointerClickHandler>(clickTarget,
                                                [&](IPointerClickHandler& h) { h.OnPointerClick(ev); });
    if (ev.dragging)
        if (SceneObject* drag = ev.pointerDrag.Get())
            UIEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(ev); });
    ev.lastPress = ev.pointerPress;
    ev.eligibleForClick = false;
    ev.pointerPress = nullptr;
    ev.rawPointerPress = nullptr;
    ev.pointerDrag = nullptr;
    ev.dragging = false;
    // A lifted finger is over nothing.
    UpdateHover(ev, nullptr);
}

void EventSystem::Process() {
    // Layout comes before all raycasts, so hits are tested against this frame's rectangles.
    for (Canvas* c : Canvas::RootCanvasesInDrawOrder())
        c->UpdateLayout();

    const std::vector<Touch>& touches = Input::touches();
    std::vector<int> seen;
    for (const Touch& t : touches) {
        seen.push_back(t.fingerId);
        auto [it, fresh] = m_pointers.try_emplace(t.fingerId);
        PointerEvent& ev = it->second;
        ev.pointerId = t.fingerId;
        // A new entry has no earlier position to subtract, so its first delta is zero.
        ev.delta = fresh ? Vec2{0, 0} : t.position - ev.position;
        ev.position = t.position;
        Raycast(ev);
        // A finger first seen in a later phase, for example when the system was enabled during a
        // touch, is pressed now, so that drag and release have targets.
        const bool began = t.phase == TouchPhase::Began || fresh;
        if (began) {
            Press(ev);
        } else {
            UpdateHover(ev, ev.pointerCurrentRaycast.sceneObject.Get());
        }
        // Drag() also runs in the ending phases, so the last movement is delivered before
        // Release() clears the drag target.
        if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary ||
            t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            Drag(ev);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // A touch that is first seen as already ended goes through press, drag and release in
            // this one pass.
            Release(ev, t.phase == TouchPhase::Canceled);
            m_pointers.erase(it);
        }
    }
    // A pointer that vanished without an end (input reset) is cancelled.
    for (auto it = m_pointers.begin(); it != m_pointers.end();) {
        // The hover pointer never appears among the touches, so it is exempt here; it is removed
        // further down.
        if (it->first != kMousePointer && std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            Release(it->second, true);
            it = m_pointers.erase(it);
        } else {
            ++it;
        }
    }

    // The mouse hovers (enter and exit only) while no pointer is held.
    const Vec2 mouse = Input::mousePosition();
    if (touches.empty()) {
        // The raycast for hover is done only when the mouse has moved.
        if (mouse != m_lastMouse) {
            auto [it, fresh] = m_pointers.try_emplace(kMousePointer);
            PointerEvent& ev = it->second;
            ev.pointerId = kMousePointer;
            ev.delta = fresh ? Vec2{0, 0} : mouse - ev.position;
            ev.position = mouse;
            Raycast(ev);
            UpdateHover(ev, ev.pointerCurrentRaycast.sceneObject.Get());
        }
    } else if (auto it = m_pointers.find(kMousePointer); it != m_pointers.end()) {
        // Once a touch is held, the hover pointer leaves its objects, so they do not stay entered
        // on its behalf.
        UpdateHover(it->second, nullptr);
        m_pointers.erase(it);
    }
    m_lastMouse = mouse;

    if (const float wheel = Input::mouseScrollDelta(); wheel != 0) {
        // The wheel uses a temporary event with its own raycast, so it works without a hover entry
        // and leaves none behind.
        PointerEvent ev;
        ev.pointerId = kMousePointer;
        ev.position = mouse;
        Raycast(ev);
        UIEvents::ExecuteHierarchy<IScrollHandler>(ev.pointerCurrentRaycast.sceneObject.Get(),
                                                   [&](IScrollHandler& h) {
                                                       h.OnScroll(ev, {0, wheel});
                                                   });
    }
}

} // namespace Engine
