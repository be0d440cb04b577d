#pragma once
// A component: behaviour attached to a scene object, run by the engine at fixed moments of its
// life. It runs only while enabled and its object is active in the scene.
//
// Lifecycle steps (the order lives in Runtime, see runtime.cpp):
//   OnCreation       once, the first time its object is active in the scene
//   OnEnabled        each time it starts running (enabled and object active)
//   BeforeFirstFrame once, just before its first EveryFrame, only while running
//   EveryFrame       every frame while running
//   AfterUpdates     every frame after all EveryFrame steps
//   OnDisabled       each time it stops running
//   OnDestroyed      once, when the engine carries out its destruction
//   OnFocusChanged   when the app gains or loses focus, while running

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Component : public Object {
public:
    Component() = default;
    /// A copy (cloning) starts a fresh life: not created, not started, on no object yet.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // Components come from size-class pools so the frame loop walks them through few cache lines.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& sceneObject() const { return *m_owner; }
    Transform& transform() const { return m_owner->transform; }
    const std::string& name() const { return m_owner->name; }

    bool enabled() const { return m_enabled; }
    /// Sets the enabled flag; the enable or disable step runs at once when running changes.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the scene, and created.
    bool isActiveAndEnabled() const { return m_running; }
    /// True once Destroy was called on it or its object.
    bool IsDestroyPending() const { return m_destroyPending || m_owner->IsDestroyPending(); }

    template <class T>
    T* GetComponent() const {
        return m_owner->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return m_owner->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return m_owner->GetComponentsInChildren<T>(includeInactive);
    }

    /// Starts a routine owned by this component; its body runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    /// Stops every routine of this component started under `name`.
    void StopRoutine(std::string_view name);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    /// Calls the operation `operation` of this component after `delay` seconds of game time.
    void Invoke(std::string_view operation, float delay);
    /// Calls it after `delay`, then every `period` seconds, until cancelled.
    void InvokeRepeating(std::string_view operation, float delay, float period);
    /// Cancels the pending calls of `operation` (all of this component's, when empty).
    void CancelInvoke(std::string_view operation = {});
    bool IsInvoking(std::string_view operation) const;

    /// The registered type of this component, or null.
    const TypeInfo* type() const;

protected:
    virtual void OnCreation() {}
    virtual void OnEnabled() {}
    virtual void BeforeFirstFrame() {}
    /// NOTE: the base marks the component as having no per-frame step, so the frame loop stops
    /// visiting it; overrides simply do not call it.
    virtual void EveryFrame();
    virtual void AfterUpdates();
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnFocusChanged(bool /*hasFocus*/) {}

private:
    friend class Runtime;
    friend class SceneObject;

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_running = false;
    bool m_started = false;
    bool m_destroyPending = false;
    bool m_destroyed = false;
    bool m_hasEveryFrame = true;
    bool m_hasAfterUpdates = true;
    // Running, started and not being destroyed: the one flag the frame loop reads per component.
    bool m_dispatchReady = false;
    int m_routineCount = 0;

    void UpdateDispatchReady() { m_dispatchReady = m_running && m_started && !m_destroyPending; }
};

template <class T>
bool RegisterType(const char* fullName, void (*block)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.fullName = fullName;
    info.type = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            info.clone = [](const Component& c) {
                return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
            };
    }
    TypeBuilder<T> builder(TypeRegistry::Get().Add(std::move(info)));
    block(builder);
    return true;
}

} // namespace Engine
