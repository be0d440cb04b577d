#pragma once
// The engine's world: open scenes, the frame loop, clocks, routines, timed invocations and the
// end-of-frame work. One runtime is current per process (tests make a fresh one per case).
//
// One frame, in this order:
//   1. Input hooks (pointers, touches, keys; audio and download bookkeeping)
//   2. Event hooks (the UI event system)
//   3. BeforeFirstFrame of running components that have not had theirs
//   4. EveryFrame, in hierarchy order, components in their order
//   5. Timed invocations that are due, in due order (ties: scheduling order)
//   6. Routines that are due resume
//   7. AfterUpdates
//   8. Render hooks
//   9. End of frame: destructions, finished scene loads, end-of-frame hooks (settings flush)

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;
class SceneObject;
struct OperationInfo;

enum class FramePhase { Input, Events, Render, EndOfFrame, Count };

class Runtime {
public:
    using SceneProvider = std::function<std::unique_ptr<Scene>(std::string_view name, std::string& error)>;

    /// Makes a runtime and, when none is current, makes it the current one.
    Runtime();
    /// Closes every scene (their destroy steps run) and stops being current.
    ~Runtime();
    Runtime(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull();
    static void SetCurrent(Runtime* runtime);

    // --- frame loop -------------------------------------------------------------------------
    /// Runs one frame in which `realDelta` seconds of real time pass.
    void Frame(double realDelta);
    /// Adds work to a phase of every frame; returns an id for RemoveHook.
    int AddHook(FramePhase phase, std::function<void()> fn);
    void RemoveHook(int id);
    /// Focus gained or lost: the focus step of every running component, then the focus hooks.
    void SetFocus(bool hasFocus);
    bool hasFocus() const { return m_hasFocus; }
    int AddFocusHook(std::function<void(bool)> fn);
    /// Asks the host to end the program after this frame.
    void Quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    // --- clocks -----------------------------------------------------------------------------
    double gameTime() const { return m_gameTime; }
    float gameDelta() const { return m_gameDelta; }
    double realTime() const { return m_realTime; }
    float realDelta() const { return m_realDelta; }
    float timeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s > 0 ? s : 0; }
    uint64_t frameCount() const { return m_frame; }
    /// The largest game-time step of one frame (a long stall does not jump the game far ahead).
    float maximumDeltaTime = 1.0f / 3.0f;

    // --- scenes -----------------------------------------------------------------------------
    /// Makes a new, open, empty scene; the first one becomes the active scene.
    Scene* CreateScene(std::string name);
    Scene* activeScene();
    void SetActiveScene(Scene* scene);
    /// The scene of objects that survive scene changes (made on first use).
    Scene* persistentScene();
    /// The open scenes in opening order, the persistent scene last.
    std::vector<Scene*> loadedScenes() const;
    Scene* GetSceneByName(std::string_view name) const;
    /// Starts loading the scene `name`; it opens at the end of a later frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name, SceneLoadMode mode);
    /// Loads and opens the scene at once (the host's start scene); false when it cannot be loaded.
    bool LoadSceneNow(std::string_view name, SceneLoadMode mode);
    void SetSceneProvider(SceneProvider provider) { m_sceneProvider = std::move(provider); }
    /// Opens a scene that was built in code or from data (the step behind every load).
    Scene* OpenScene(std::unique_ptr<Scene> scene, SceneLoadMode mode);
    /// Closes a scene: every object in it is destroyed at once.
    void CloseScene(Scene* scene);

    // --- lookups ----------------------------------------------------------------------------
    /// The first active object named exactly `name`, in search order (scenes, then hierarchy).
    SceneObject* FindObject(std::string_view name) const;
    /// Every component of type T on active objects of the open scenes, in search order.
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        VisitActiveComponents([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                out.push_back(t);
        });
        return out;
    }
    void VisitActiveComponents(const std::function<void(Component&)>& visit) const;

    // --- used by SceneObject and Component ----------------------------------------------------
    void ScheduleDestroy(SceneObject* object);
    void ScheduleDestroy(Component* component);
    void ObjectActivationChanged(SceneObject& object);
    void RefreshComponent(Component& component);
    void StructureChanged() { MarkStructureChanged(); }
    /// Changes with every change of which components are active and in what order: objects
    /// activated or deactivated, components added, enabled, disabled or destroyed, objects moved
    /// in the hierarchy, scenes opened or closed (and whatever a caller reports through
    /// StructureChanged). Unique across runtimes. Look-ups that walk every component keep their
    /// answer while it stands.
    uint64_t structureVersion() const { return m_structureVersion; }
    RoutineHandle StartRoutine(Component& owner, Routine routine, std::string_view name);
    void StopRoutines(Component& owner, std::string_view name, bool all);
    void StopRoutine(const RoutineHandle& handle);
    void ScheduleInvoke(Component& owner, std::string_view operation, float delay, float period);
    void CancelInvoke(const Component& owner, std::string_view operation);
    bool IsInvoking(const Component& owner, std::string_view operation) const;
    /// Number of routines alive (tests and benchmarks).
    size_t routineCount() const;

private:
    struct Invocation {
        Ref<Component> target;
        std::string operation;
        const OperationInfo* op = nullptr;
        double due = 0;
        float period = 0; // 0: once
        uint64_t sequence = 0;
        bool cancelled = false;
    };
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };

    void RunHooks(FramePhase phase);
    void RunStarts();
    void RunUpdates();
    void RunInvocations();
    void RunRoutines();
    void RunAfterUpdates();
    void EndOfFrame();
    void RebuildLists();
    void MarkStructureChanged();
    void ActivateSubtree(SceneObject& object);
    void DeactivateSubtree(SceneObject& object);
    /// Runs the object's destroy steps and frees it. A root is left in its scene's list, dead,
    /// when `detachRoot` is false: the caller removes many at once (one erase per root would make
    /// tearing down thousands of roots quadratic).
    void DestroyNow(SceneObject& object, bool detachRoot = true);
    /// Frees the dead roots of `scene` in one pass, keeping the order of the others.
    void RemoveDeadRoots(Scene& scene);
    void DestroyComponentNow(Component& component);
    void CarryOutDestructions();
    void FinishSceneLoads();
    void ResumeRoutine(RoutineState& state);

    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_activeScene = nullptr;
    Scene* m_persistentScene = nullptr;
    SceneProvider m_sceneProvider;
    std::vector<std::shared_ptr<SceneLoadOperation>> m_pendingLoads;

    std::vector<Component*> m_updateList;
    std::vector<Component*> m_afterList;
    std::vector<Ref<Component>> m_pendingStarts;
    bool m_listDirty = true;
    uint64_t m_structureVersion = 0;
    // The active components in hierarchy order, as of m_activeComponentsVersion.
    mutable std::shared_ptr<const std::vector<Component*>> m_activeComponents;
    mutable uint64_t m_activeComponentsVersion = 0;

    std::vector<Ref<SceneObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;

    std::vector<std::shared_ptr<RoutineState>> m_routines;
    std::vector<Invocation> m_invocations;
    uint64_t m_invokeSequence = 0;

    std::vector<Hook> m_hooks;
    std::vector<std::pair<int, std::function<void(bool)>>> m_focusHooks;
    int m_nextHookId = 1;

    double m_gameTime = 0, m_realTime = 0;
    float m_gameDelta = 0, m_realDelta = 0, m_timeScale = 1;
    uint64_t m_frame = 0;
    bool m_hasFocus = true;
    bool m_quitRequested = false;
};

} // namespace Engine
