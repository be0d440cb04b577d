#pragma once
// Pointer events of the UI event system, the raycast results they are built from, and the
// handler interfaces a component derives from to receive them. A handler receives an event when
// it is running and its object is the nearest one, from the object hit up through its ancestors,
// with a running component of that handler kind.

#include "engine/core/object.h"
#include "engine/math/vec.h"

#include <vector>

namespace Engine {

class Component;
class GraphicRaycaster;
class SceneObject;

/// One graphic under a screen point, as a raycaster reports it (topmost first in a list).
struct RaycastResult {
    Ref<SceneObject> sceneObject;       // the object of the graphic hit
    GraphicRaycaster* module = nullptr; // the raycaster that found it
    float distance = 0;
    int index = 0;        // position in the list it was reported in
    int depth = 0;        // drawing order in its canvas (higher is on top)
    int sortingOrder = 0; // its canvas's sort order
    Vec2 screenPosition;
    Vec3 worldPosition;

    /// True when the result holds a hit.
    bool isValid() const { return static_cast<bool>(sceneObject); }
};

/// The state of one pointer (a touch, or the mouse) as handlers see it.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position;      // screen pixels, origin bottom-left
    Vec2 delta;         // movement since the last event of this pointer
    Vec2 pressPosition; // where the pointer went down
    int button = 0;     // 0 for touches and the left mouse button
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    RaycastResult pointerCurrentRaycast; // what lies under the pointer now
    RaycastResult pointerPressRaycast;   // what lay under it when it went down
    Ref<SceneObject> pointerEnter;       // the object it is over
    Ref<SceneObject> pointerPress;       // the object that took the press (down or click handler)
    Ref<SceneObject> rawPointerPress;    // the object hit at the press, handler or not
    Ref<SceneObject> pointerDrag;        // the object that takes the drag
    Ref<SceneObject> lastPress;
    std::vector<Ref<SceneObject>> hovered; // objects under the pointer with enter handling

    bool used = false;
    /// Marks the event as handled (handlers further on may check it).
    void Use() { used = true; }
    /// True while the pointer has moved since the last event.
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
};

// --- handler interfaces --------------------------------------------------------------------

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    /// The pointer came over this object (or one of its children).
    virtual void OnPointerEnter(PointerEvent& event) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    /// The pointer left this object.
    virtual void OnPointerExit(PointerEvent& event) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// The pointer went down over this object.
    virtual void OnPointerDown(PointerEvent& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// The pointer that went down on this object went up (anywhere), or a drag took the press away.
    virtual void OnPointerUp(PointerEvent& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// The pointer went down and up on this object without a drag in between.
    virtual void OnPointerClick(PointerEvent& event) = 0;
};

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    /// The pointer went down on an object that may be dragged (before any movement).
    virtual void OnInitializePotentialDrag(PointerEvent& event) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    /// The pointer moved past the drag threshold.
    virtual void OnBeginDrag(PointerEvent& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// The dragging pointer moved (once per frame with movement).
    virtual void OnDrag(PointerEvent& event) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    /// The dragging pointer went up (or was cancelled).
    virtual void OnEndDrag(PointerEvent& event) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    /// The mouse wheel turned over this object; `delta` is (0, wheel movement).
    virtual void OnScroll(PointerEvent& event, Vec2 delta) = 0;
};

// --- delivery ------------------------------------------------------------------------------

namespace UIEvents {

/// True when `component` is running and implements handler H.
template <class H>
H* AsHandler(Component* component);

/// The nearest object from `object` up through its ancestors with a running H, or null.
template <class H>
SceneObject* GetEventHandler(SceneObject* object);

/// Calls `call` on every running H of `object` (in component order); returns how many were called.
template <class H, class F>
int Execute(SceneObject* object, F&& call);

/// How far up the hierarchy an event travels: to the nearest object that handles it (what the
/// event system does), or to every object on the way to the root that handles it (nested views
/// that pass a drag on to all their ancestors).
enum class HierarchyDelivery { NearestHandler, EveryHandler };

/// Executes on the handling objects from `object` up through its ancestors (the nearest one only,
/// unless `delivery` says every one); returns the nearest handling object, or null.
template <class H, class F>
SceneObject* ExecuteHierarchy(SceneObject* object, F&& call,
                              HierarchyDelivery delivery = HierarchyDelivery::NearestHandler);

} // namespace UIEvents

} // namespace Engine

#include "engine/core/component.h"

namespace Engine::UIEvents {

template <class H>
H* AsHandler(Component* component) {
    if (!component || !component->isActiveAndEnabled() || component->IsDestroyPending())
        return nullptr;
    return dynamic_cast<H*>(component);
}

template <class H>
SceneObject* GetEventHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->parent()) {
        if (!o->activeInHierarchy())
            continue;
        for (const auto& c : o->components())
            if (AsHandler<H>(c.get()))
                return o;
    }
    return nullptr;
}

template <class H, class F>
int Execute(SceneObject* object, F&& call) {
    if (!object)
        return 0;
    // A handler may add or remove components; walk a snapshot of handles.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components())
        if (AsHandler<H>(c.get()))
            targets.emplace_back(c.get());
    int n = 0;
    for (auto& ref : targets)
        if (H* h = AsHandler<H>(ref.Get())) {
            call(*h);
            ++n;
        }
    return n;
}

template <class H, class F>
SceneObject* ExecuteHierarchy(SceneObject* object, F&& call, HierarchyDelivery delivery) {
    SceneObject* target = GetEventHandler<H>(object);
    if (!target || delivery == HierarchyDelivery::NearestHandler) {
        if (target)
            Execute<H>(target, call);
        return target;
    }
    // The chain is taken before any handler runs: a handler may reparent or destroy objects.
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = target; o; o = o->parent())
        chain.emplace_back(o);
    for (const auto& ref : chain)
        if (SceneObject* o = ref.Get(); o && o->activeInHierarchy())
            Execute<H>(o, call);
    return target;
}

} // namespace Engine::UIEvents
