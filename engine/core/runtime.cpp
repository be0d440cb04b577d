/*
 * Drives the game: each frame advances the clocks, runs hooks and component steps in a fixed
 * order, and ends with destructions and scene loads. RefreshComponent compares a component's flags
 * with its present state and calls the matching lifecycle step. Such steps can create, disable or
 * destroy things, so many walks hold Ref handles and test them again before use. Structure changes
 * go through MarkStructureChanged, which makes the cached update and lookup lists rebuild on next
 * use. Routines and timed calls sit in flat lists, where ended entries are marked first and erased
 * later.
 */
#include "engine/core/runtime.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

#include <algorithm>

namespace Engine {

namespace {
Runtime* g_current = nullptr;
// Accumulated clock values are sums of frame steps; a due time this close counts as reached.
constexpr double kTimeSlack = 1e-6;
} // namespace

Runtime::Runtime() {
    MarkStructureChanged();
    if (!g_current)
        g_current = this;
}

Runtime::~Runtime() {
    Runtime* previous = g_current;
    g_current = this; // destroy steps of the closing scenes may look up the runtime
    // Routine frames go first, while the components their locals may point to still exist. Destroy
    // steps can open scenes or start routines, so the loop runs until no scene is left and the
    // list is cleared again.
    m_routines.clear();
    while (!m_scenes.empty())
        CloseScene(m_scenes.back().get());
    m_routines.clear();
    g_current = previous == this ? nullptr : previous;
}

Runtime& Runtime::Current() {
    if (!g_current) {
        static Runtime fallback;
        g_current = &fallback;
    }
    return *g_current;
}

Runtime* Runtime::CurrentOrNull() {
    return g_current;
}
void Runtime::SetCurrent(Runtime* runtime) {
    g_current = runtime;
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Runtime::Frame(double realDelta) {
    if (realDelta < 0)
        realDelta = 0;
    ++m_frame;
    m_realDelta = static_cast<float>(realDelta);
    m_realTime += realDelta;
    // The cap applies to game time only. With a cap of 0.1 and a time scale of 0.5, a 0.4 second
    // hitch advances real time by 0.4 but game time by 0.05.
    m_gameDelta = std::min(m_realDelta, maximumDeltaTime) * m_timeScale;
    m_gameTime += m_gameDelta;

    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Events);
    RunStarts();
    RunUpdates();
    RunInvocations();
    RunRoutines();
    RunAfterUpdates();
    RunHooks(FramePhase::Render);
    EndOfFrame();
}

int Runtime::AddHook(FramePhase phase, std::function<void()> fn) {
    int id = m_nextHookId++;
    m_hooks.push_back({id, phase, std::move(fn)});
    return id;
}

// Both kinds of hook draw their ids from one counter, so an id can be looked for in both lists
// without matching the wrong hook.
void Runtime::RemoveHook(int id) {
    std::erase_if(m_hooks, [id](const Hook& h) { return h.id == id; });
    std::erase_if(m_focusHooks, [id](const auto& h) { return h.first == id; });
}

int Runtime::AddFocusHook(std::function<void(bool)> fn) {
    int id = m_nextHookId++;
    m_focusHooks.emplace_back(id, std::move(fn));
    return id;
}

void Runtime::RunHooks(FramePhase phase) {
    // A hook may add hooks; those run from the next frame.
    size_t count = m_hooks.size();
    for (size_t i = 0; i < count && i < m_hooks.size(); ++i)
        if (m_hooks[i].phase == phase) {
            // A copy, because the hook may add or remove hooks, which moves or frees the stored
            // function while it runs.
            auto fn = m_hooks[i].fn;
            fn();
        }
}

void Runtime::SetFocus(bool hasFocus) {
    m_hasFocus = hasFocus;
    // Components are collected before any is told, since a handler may disable or destroy others;
    // each must still exist and be running when its turn comes.
    std::vector<Ref<Component>> running;
    VisitActiveComponents([&](Component& c) {
        if (c.m_running)
            running.emplace_back(&c);
    });
    for (auto& ref : running)
        if (Component* c = ref.Get(); c && c->m_running)
            c->OnFocusChanged(hasFocus);
    auto hooks = m_focusHooks;
    for (auto& [id, fn] : hooks)
        fn(hasFocus);
}

// Parents come before their children and components keep their order, which fixes the order of the
// EveryFrame and AfterUpdates calls. An inactive object hides its whole subtree.
void Runtime::RebuildLists() {
    m_updateList.clear();
    m_afterList.clear();
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.m_activeInHierarchy)
            return;
        for (auto& c : o.m_components) {
            if (!c->m_running)
                continue;
            if (c->m_hasEveryFrame)
                m_updateList.push_back(c.get());
            if (c->m_hasAfterUpdates)
                m_afterList.push_back(c.get());
        }
        for (auto& child : o.m_children)
            walk(*child);
    };
    for (Scene* s : loadedScenes())
        for (auto& root : s->m_roots)
            walk(*root);
    m_listDirty = false;
}

void Runtime::RunStarts() {
    // Components that start running during a BeforeFirstFrame step get theirs in the same frame.
    for (int round = 0; round < 16 && !m_pendingStarts.empty(); ++round) {
        // The batch is moved out because BeforeFirstFrame can queue more. What remains after 16
        // rounds waits for the next frame, so components that keep creating others cannot hang the
        // loop.
        auto starts = std::move(m_pendingStarts);
        m_pendingStarts.clear();
        for (auto& ref : starts) {
            Component* c = ref.Get();
            // A component disabled before its turn is dropped here and queued again when it next
            // starts running. One disabled and enabled again may be listed twice; m_started lets
            // only the first entry through.
            if (!c || !c->m_running || c->m_started || c->IsDestroyPending())
                continue;
            c->m_started = true;
            c->UpdateDispatchReady();
            c->BeforeFirstFrame();
        }
    }
}

void Runtime::RunUpdates() {
    if (m_listDirty)
        RebuildLists();
    // NOTE: the list is not rebuilt while it is walked; components that start running now are
    // visited from the next frame. Nothing is freed before the end of the frame.
    const size_t count = m_updateList.size();
    Component* const* list = m_updateList.data();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->m_dispatchReady)
            c->EveryFrame();
    }
}

void Runtime::RunAfterUpdates() {
    // Picks up structure changes made since RunUpdates by updates, timed calls and routines.
    if (m_listDirty)
        RebuildLists();
    const size_t count = m_afterList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_afterList[i];
        if (c->m_dispatchReady)
            c->AfterUpdates();
    }
}

void Runtime::EndOfFrame() {
    // Objects destroyed during the frame go before new scenes open; the second pass removes what
    // the steps run by those loads asked to destroy.
    CarryOutDestructions();
    FinishSceneLoads();
    CarryOutDestructions();
    RunHooks(FramePhase::EndOfFrame);
}

// ---------------------------------------------------------------------------------------------
// Activation and the lifecycle steps. This is the one place that decides their order:
//  - activating an object marks its whole subtree active first, then runs, parent first and
//    components in their order, creation (once) and then enabling of each component;
//  - deactivating marks the subtree inactive first, then runs the disable steps children
//    first, and stops the routines of every component in the subtree;
//  - destroying runs the disable steps, then the destroy steps children first.

void Runtime::ObjectActivationChanged(SceneObject& object) {
    // A root counts as having an active parent while its scene is loaded. Switching on an object
    // under an inactive parent changes nothing yet; it becomes active when ActivateSubtree reaches
    // it from that parent.
    bool parentActive =
        object.m_parent ? object.m_parent->m_activeInHierarchy : (object.m_scene && object.m_scene->m_loaded);
    bool desired = parentActive && object.m_activeSelf && object.IsAlive();
    if (desired && !object.m_activeInHierarchy)
        ActivateSubtree(object);
    else if (!desired && object.m_activeInHierarchy)
        DeactivateSubtree(object);
}

void Runtime::ActivateSubtree(SceneObject& object) {
    std::vector<Ref<SceneObject>> order;
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.m_activeInHierarchy = true;
        order.emplace_back(&o);
        // A child that is itself switched off is skipped with everything below it.
        for (auto& child : o.m_children)
            if (child->m_activeSelf && !child->m_activeInHierarchy && child->IsAlive())
                mark(*child);
    };
    mark(object);
    MarkStructureChanged();
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        // A step run earlier in this walk may have deactivated or destroyed this object.
        for (size_t i = 0; o && o->m_activeInHierarchy && i < o->m_components.size(); ++i)
            RefreshComponent(*o->m_components[i]);
    }
}

void Runtime::DeactivateSubtree(SceneObject& object) {
    std::vector<Ref<SceneObject>> order; // children before parents
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.m_activeInHierarchy = false;
        for (auto& child : o.m_children)
            if (child->m_activeInHierarchy)
                mark(*child);
        order.emplace_back(&o);
    };
    mark(object);
    MarkStructureChanged();
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        // An earlier disable step may have activated this object again; its components then keep
        // running.
        if (!o || o->m_activeInHierarchy)
            continue;
        for (size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            // With the active flag already cleared, this calls OnDisabled on a component that was
            // running. Routines are stopped for the others too, because disabling a component
            // leaves its routines alive.
            RefreshComponent(c);
            StopRoutines(c, {}, true);
        }
    }
}

// Repeating the call with unchanged flags does nothing. Each flag is set before its step is
// called, so a step that leads back here is not run a second time.
void Runtime::RefreshComponent(Component& c) {
    if (c.m_destroyed || !c.m_owner)
        return;
    SceneObject& o = *c.m_owner;
    if (o.m_activeInHierarchy && !c.m_created) {
        c.m_created = true;
        c.OnCreation();
    }
    // Worked out after OnCreation, which may have disabled the component or deactivated its
    // object.
    bool shouldRun = c.m_created && o.m_activeInHierarchy && c.m_enabled && !c.m_destroyed;
    if (shouldRun && !c.m_running) {
        c.m_running = true;
        c.UpdateDispatchReady();
        MarkStructureChanged();
        // Enabling a component again after its start gives another OnEnabled but no second
        // BeforeFirstFrame.
        if (!c.m_started)
            m_pendingStarts.emplace_back(&c);
        c.OnEnabled();
    } else if (!shouldRun && c.m_running) {
        c.m_running = false;
        c.UpdateDispatchReady();
        MarkStructureChanged();
        c.OnDisabled();
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Runtime::ScheduleDestroy(SceneObject* object) {
    // The flag keeps an object from being queued twice. Nothing is torn down until
    // CarryOutDestructions runs.
    if (object->m_destroyPending)
        return;
    object->m_destroyPending = true;
    m_destroyObjects.emplace_back(object);
}

void Runtime::ScheduleDestroy(Component* component) {
    if (component->m_destroyPending)
        return;
    component->m_destroyPending = true;
    component->UpdateDispatchReady();
    m_destroyComponents.emplace_back(component);
}

void Runtime::CarryOutDestructions() {
    // Destroy steps may destroy more; keep going until nothing is left.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        // Both queues are emptied into locals first, because destroy steps append to the members
        // while a batch is walked.
        auto components = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get())
                DestroyComponentNow(*c);
        auto objects = std::move(m_destroyObjects);
        m_destroyObjects.clear();
        // Roots leave their scene's list together after the batch, so a frame that destroys many
        // roots stays linear.
        std::vector<Scene*> touched;
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get()) {
                // DestroyNow leaves a dead root in its scene's list, so the scene is noted for the
                // sweep below; an object with a parent is detached at once.
                if (!o->m_parent && o->m_scene &&
                    std::find(touched.begin(), touched.end(), o->m_scene) == touched.end())
                    touched.push_back(o->m_scene);
                DestroyNow(*o, false);
            }
        // A destroy step may have closed and freed the scene, so the pointer is compared with the
        // open scenes before use.
        for (Scene* scene : touched)
            if (std::any_of(m_scenes.begin(), m_scenes.end(),
                            [&](const auto& s) { return s.get() == scene; }))
                RemoveDeadRoots(*scene);
    }
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.m_destroyed)
        return;
    SceneObject& owner = *c.m_owner;
    if (c.m_running) {
        c.m_running = false;
        c.UpdateDispatchReady();
        c.OnDisabled();
    }
    // Comes after OnDisabled, which may itself have started routines or timed calls.
    StopRoutines(c, {}, true);
    CancelInvoke(c, {});
    // Marked before OnDestroyed so that a nested call returns at the top. A component whose object
    // was never active was not created and gets no OnDestroyed.
    c.m_destroyed = true;
    if (c.m_created)
        c.OnDestroyed();
    c.ReleaseId();
    MarkStructureChanged();
    // The position is searched for only now, since the steps above may have changed the list.
    // Erasing frees the component, so `c` must not be used afterwards.
    auto& list = owner.m_components;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) {
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
}

void Runtime::RemoveDeadRoots(Scene& scene) {
    std::vector<std::unique_ptr<SceneObject>> dead;
    auto& roots = scene.m_roots;
    // Compacts in one pass and keeps the order: living A, dead B, living C leaves A and C, with B
    // moved to `dead`. Until the first dead root the unique_ptr is assigned to itself, which
    // leaves it holding its object.
    auto kept = roots.begin();
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if ((*it)->IsAlive())
            *kept++ = std::move(*it);
        else
            dead.push_back(std::move(*it));
    }
    roots.erase(kept, roots.end());
    // `dead` frees the objects here, after the list no longer holds them.
}

void Runtime::DestroyNow(SceneObject& object, bool detachRoot) {
    if (!object.IsAlive())
        return;
    Ref<SceneObject> self(&object);
    if (object.m_activeInHierarchy)
        DeactivateSubtree(object);
    // A disable step run by DeactivateSubtree may already have destroyed this object.
    if (!self)
        return;
    // Runs steps and releases ids but frees nothing; memory goes in the detach below, so a child's
    // OnDestroyed runs while its parent still exists.
    std::function<void(SceneObject&)> destroySteps = [&](SceneObject& o) {
        for (auto& child : o.m_children)
            destroySteps(*child);
        for (auto& c : o.m_components) {
            if (c->m_destroyed)
                continue;
            StopRoutines(*c, {}, true);
            CancelInvoke(*c, {});
            c->m_destroyed = true;
            if (c->m_created)
                c->OnDestroyed();
            c->ReleaseId();
        }
        o.ReleaseId();
    };
    destroySteps(object);
    MarkStructureChanged();
    // Now free it: detach from its parent or its scene.
    auto detach = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &object) {
                // Moved out first, so the object is freed on return, when the list no longer has a
                // slot for it.
                auto owned = std::move(list[i]);
                list.erase(list.begin() + static_cast<long>(i));
                return;
            }
    };
    // With detachRoot false the caller removes the dead root: CarryOutDestructions through
    // RemoveDeadRoots, CloseScene by clearing the list.
    if (object.m_parent)
        detach(object.m_parent->m_children);
    else if (object.m_scene && detachRoot)
        detach(object.m_scene->m_roots);
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene* Runtime::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>(std::move(name));
    return OpenScene(std::move(scene), SceneLoadMode::Additive);
}

Scene* Runtime::activeScene() {
    // This getter can change the runtime: with no active scene it opens an empty one.
    if (!m_activeScene)
        m_activeScene = CreateScene("Untitled");
    return m_activeScene;
}

void Runtime::SetActiveScene(Scene* scene) {
    if (scene && scene->m_loaded && !scene->m_persistent)
        m_activeScene = scene;
}

// Created on first use. OpenScene inserts other scenes before it, so lookups reach it last.
Scene* Runtime::persistentScene() {
    if (!m_persistentScene) {
        auto scene = std::make_unique<Scene>("Persistent");
        scene->m_persistent = true;
        scene->m_loaded = true;
        m_persistentScene = scene.get();
        m_scenes.push_back(std::move(scene));
    }
    return m_persistentScene;
}

std::vector<Scene*> Runtime::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_scenes)
        if (s->m_loaded && !s->m_persistent)
            out.push_back(s.get());
    if (m_persistentScene)
        out.push_back(m_persistentScene);
    return out;
}

Scene* Runtime::GetSceneByName(std::string_view name) const {
    for (Scene* s : loadedScenes())
        if (s->name() == name)
            return s;
    return nullptr;
}

Scene* Runtime::OpenScene(std::unique_ptr<Scene> scene, SceneLoadMode mode) {
    if (mode == SceneLoadMode::Single) {
        // Pointers are gathered first because CloseScene erases from m_scenes. The old scenes are
        // gone before the new one is inserted.
        std::vector<Scene*> closing;
        for (auto& s : m_scenes)
            if (!s->m_persistent)
                closing.push_back(s.get());
        for (Scene* s : closing)
            CloseScene(s);
    }
    Scene* raw = scene.get();
    raw->m_loaded = true;
    // Open scenes come before the persistent scene in search order.
    auto pos = std::find_if(m_scenes.begin(), m_scenes.end(), [](auto& s) { return s->m_persistent; });
    m_scenes.insert(pos, std::move(scene));
    if (mode == SceneLoadMode::Single || !m_activeScene)
        m_activeScene = raw;
    // Every root is active in the scene before the first creation step runs.
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : raw->m_roots)
        roots.emplace_back(r.get());
    // The same two passes as ActivateSubtree, but across all roots: a creation step in the first
    // root can already find an active object of the last one with FindObject.
    std::vector<Ref<SceneObject>> order;
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.m_activeInHierarchy = true;
        order.emplace_back(&o);
        for (auto& child : o.m_children)
            if (child->m_activeSelf)
                mark(*child);
    };
    for (auto& r : roots)
        if (r && r->m_activeSelf)
            mark(*r);
    MarkStructureChanged();
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        for (size_t i = 0; o && o->m_activeInHierarchy && i < o->m_components.size(); ++i)
            RefreshComponent(*o->m_components[i]);
    }
    return raw;
}

void Runtime::CloseScene(Scene* scene) {
    if (!scene)
        return;
    // Destroying a root removes it from the list; work from a copy of the handles.
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene->m_roots)
        roots.emplace_back(r.get());
    for (auto& r : roots)
        if (SceneObject* o = r.Get())
            DestroyNow(*o, false); // the whole list goes below, at once
    scene->m_roots.clear();
    scene->m_loaded = false;
    if (m_activeScene == scene)
        m_activeScene = nullptr;
    if (m_persistentScene == scene)
        m_persistentScene = nullptr;
    for (size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].get() == scene) {
            // The scene is freed when `owned` goes out of scope; `scene` must not be dereferenced
            // after that.
            auto owned = std::move(m_scenes[i]);
            m_scenes.erase(m_scenes.begin() + static_cast<long>(i));
            break;
        }
    // The first remaining ordinary scene takes over; if there is none, activeScene() creates one
    // when asked.
    if (!m_activeScene)
        for (auto& s : m_scenes)
            if (!s->m_persistent) {
                m_activeScene = s.get();
                break;
            }
    MarkStructureChanged();
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string name, SceneLoadMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::move(name);
    op->mode = mode;
    // Compared in FinishSceneLoads: a request made in frame 10 is held back at the end of frame
    // 10, since 10 < 10 fails, and finishes at the end of frame 11.
    op->requestedInFrame = m_frame;
    m_pendingLoads.push_back(op);
    return op;
}

bool Runtime::LoadSceneNow(std::string_view name, SceneLoadMode mode) {
    std::string error;
    // The provider runs before OpenScene closes anything, so a load that fails here does not cost
    // the scenes already open.
    std::unique_ptr<Scene> scene = m_sceneProvider ? m_sceneProvider(name, error) : nullptr;
    if (!scene) {
        Log::Error("Scene '" + std::string(name) + "' could not be loaded" +
                   (error.empty() ? "" : ": " + error));
        return false;
    }
    OpenScene(std::move(scene), mode);
    return true;
}

void Runtime::FinishSceneLoads() {
    // A load requested in this frame finishes at the end of a later one.
    std::vector<std::shared_ptr<SceneLoadOperation>> ready, waiting;
    for (auto& op : m_pendingLoads)
        (op->requestedInFrame < m_frame ? ready : waiting).push_back(op);
    // Replaced before the loads run, so requests made by the new scenes' creation steps join the
    // list and are kept.
    m_pendingLoads = std::move(waiting);
    for (auto& op : ready) {
        std::string error;
        std::unique_ptr<Scene> scene = m_sceneProvider ? m_sceneProvider(op->sceneName, error) : nullptr;
        if (!scene) {
            Log::Error("Scene '" + op->sceneName + "' could not be loaded" +
                       (error.empty() ? "" : ": " + error));
        } else {
            op->scene = Ref<Scene>(OpenScene(std::move(scene), op->mode));
        }
        // Set on failure too, so a routine waiting for isDone goes on; `scene` is assigned only on
        // success.
        op->isDone = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Lookups

void Runtime::MarkStructureChanged() {
    // One counter for every runtime: a version seen on one runtime never matches another's.
    static uint64_t s_versions = 0;
    m_listDirty = true;
    m_structureVersion = ++s_versions;
}

void Runtime::VisitActiveComponents(const std::function<void(Component&)>& visit) const {
    // The walk over every object runs several times a frame (the frame's sources, the event
    // system's and the camera's look-ups); its order and members change only with the structure,
    // so the flat list is kept until the next change. A visit holds its own copy of the list,
    // so a visitor that changes the structure does not pull the list from under the walk.
    if (!m_activeComponents || m_activeComponentsVersion != m_structureVersion) {
        auto list = std::make_shared<std::vector<Component*>>();
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            if (!o.m_activeInHierarchy)
                return;
            // m_running is not asked, so disabled components on active objects are listed too;
            // SetFocus filters them itself.
            for (auto& c : o.m_components)
                if (!c->m_destroyed)
                    list->push_back(c.get());
            for (auto& child : o.m_children)
                walk(*child);
        };
        for (Scene* s : loadedScenes())
            for (auto& root : s->m_roots)
                walk(*root);
        m_activeComponents = std::move(list);
        m_activeComponentsVersion = m_structureVersion;
    }
    const std::shared_ptr<const std::vector<Component*>> list = m_activeComponents;
    // An earlier visit may have changed the structure, so each entry is checked again. Components
    // added by a visitor appear from the next call on.
    for (Component* c : *list)
        if (!c->m_destroyed && c->m_owner && c->m_owner->m_activeInHierarchy)
            visit(*c);
}

// Depth first, and the first match wins, with the persistent scene searched last. Nothing under an
// inactive object is found.
SceneObject* Runtime::FindObject(std::string_view name) const {
    SceneObject* found = nullptr;
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.m_activeInHierarchy)
            return false;
        if (o.name == name) {
            found = &o;
            return true;
        }
        for (auto& child : o.m_children)
            if (walk(*child))
                return true;
        return false;
    };
    for (Scene* s : loadedScenes())
        for (auto& root : s->m_roots)
            if (walk(*root))
                return found;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine, std::string_view name) {
    // On refusal `routine` still owns its coroutine frame and frees it on return.
    if (!owner.m_owner || !owner.m_owner->m_activeInHierarchy) {
        Log::Error("A routine cannot start on an inactive object", owner.m_owner);
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = Ref<Component>(&owner);
    state->name = std::string(name);
    if (!state->handle)
        return {};
    // Listed and counted before the first resume, because StopRoutines, if called from the body,
    // relies on both.
    m_routines.push_back(state);
    ++owner.m_routineCount;
    ResumeRoutine(*state);
    return RoutineHandle(state);
}

// Runs the body to its next wait or its end. While `running` is set, the stop functions only mark
// the routine, since a frame must not be destroyed while it executes; it is destroyed here once
// resume() returns. Whoever destroys the frame also lowers the owner's count.
void Runtime::ResumeRoutine(RoutineState& s) {
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done())
        s.finished = true;
    if (s.finished && s.handle) {
        s.handle.destroy();
        s.handle = {};
        if (Component* c = s.owner.Get())
            --c->m_routineCount;
    }
}

// With `all` set the name is ignored. Stopped entries stay in the list, marked finished, because
// RunRoutines may be walking it by index.
void Runtime::StopRoutines(Component& owner, std::string_view name, bool all) {
    if (owner.m_routineCount == 0)
        return;
    for (auto& sp : m_routines) {
        RoutineState& s = *sp;
        if (s.finished || s.owner.Get() != &owner || (!all && s.name != name))
            continue;
        s.finished = true;
        if (!s.running) {
            s.handle.destroy();
            s.handle = {};
            --owner.m_routineCount;
        }
    }
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
    auto s = handle.state().lock();
    if (!s || s->finished)
        return;
    s->finished = true;
    if (!s->running && s->handle) {
        s->handle.destroy();
        s->handle = {};
        if (Component* c = s->owner.Get())
            --c->m_routineCount;
    }
}

size_t Runtime::routineCount() const {
    size_t n = 0;
    for (auto& s : m_routines)
        n += s->finished ? 0 : 1;
    return n;
}

void Runtime::RunRoutines() {
    // Routines started during this pass have already run to their first wait and are looked at
    // from the next frame. The vector may grow meanwhile, but `s` points to the state itself,
    // which does not move.
    const size_t count = m_routines.size();
    bool anyFinished = false;
    for (size_t i = 0; i < count; ++i) {
        RoutineState* s = m_routines[i].get();
        if (s->finished) {
            anyFinished = true;
            continue;
        }
        if (!s->owner) {
            // The owner went away without stopping it (it cannot happen through Destroy).
            s->finished = true;
            s->handle.destroy();
            s->handle = {};
            anyFinished = true;
            continue;
        }
        auto& p = s->handle.promise();
        bool due = false;
        switch (p.wait) {
        case RoutineWait::None:
            due = true;
            break;
        case RoutineWait::GameSeconds:
            due = m_gameTime + kTimeSlack >= p.resumeAt;
            break;
        case RoutineWait::RealSeconds:
            // Ten frames of 0.1 add up to 0.9999999999999999, so without the slack a one second
            // wait begun at 0 would take an eleventh frame.
            due = m_realTime + kTimeSlack >= p.resumeAt;
            break;
        case RoutineWait::Frame:
            // A routine that starts waiting during the updates of frame 5 is still reached by this
            // pass in frame 5, where 5 > 5 fails; it resumes in frame 6.
            due = m_frame > p.frame;
            break;
        case RoutineWait::Until:
            // Counted as running while its condition runs: a condition that stops the routine
            // must not free itself.
            s->running = true;
            due = m_frame > p.frame && (!p.condition || (*p.condition)());
            s->running = false;
            break;
        case RoutineWait::Routine: {
            auto awaited = p.awaited.lock();
            // A state that is gone counts as ended. If the awaited routine stands earlier in the
            // list and ends in this pass, the waiter goes on in the same frame; if later, in the
            // next one.
            due = !awaited || awaited->finished;
            break;
        }
        }
        // The condition above may have stopped this routine.
        if (s->finished) {
            // A stop made by the condition only marked the routine, so its frame and count are
            // settled here.
            if (s->handle) {
                s->handle.destroy();
                s->handle = {};
                if (Component* c = s->owner.Get())
                    --c->m_routineCount;
            }
            anyFinished = true;
            continue;
        }
        if (!due)
            continue;
        // Cleared before resuming, because the body sets the next wait. `p` lives in the coroutine
        // frame, which ResumeRoutine may destroy, so it must not be used after that call.
        p.wait = RoutineWait::None;
        p.condition.reset();
        ResumeRoutine(*s);
        anyFinished |= s->finished;
    }
    if (anyFinished)
        std::erase_if(m_routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

// ---------------------------------------------------------------------------------------------
// Timed invocations

void Runtime::ScheduleInvoke(Component& owner, std::string_view operation, float delay, float period) {
    // Looked up now, so a wrong name is reported when the call is scheduled and not when it is
    // due.
    const TypeInfo* type = owner.type();
    const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) {
        Log::Error("Timed call of '" + std::string(operation) + "': the component has no such operation",
                   owner.m_owner);
        return;
    }
    if (period < 0)
        period = 0;
    // Due times are in game time, so a time scale of 0 stops further calls from coming due. The
    // sequence number identifies the entry and orders calls with equal due times.
    m_invocations.push_back({Ref<Component>(&owner), std::string(operation), op, m_gameTime + delay, period,
                             m_invokeSequence++, false});
}

// Only marks entries, because an operation called from RunInvocations may cancel while that
// function still works through the list. An empty name cancels all of the owner's calls.
void Runtime::CancelInvoke(const Component& owner, std::string_view operation) {
    for (auto& inv : m_invocations)
        if (inv.target.Get() == &owner && (operation.empty() || inv.operation == operation))
            inv.cancelled = true;
}

bool Runtime::IsInvoking(const Component& owner, std::string_view operation) const {
    // A one-shot call is marked cancelled just before it is made, so inside its own operation it
    // no longer counts, while a repeating one does.
    for (auto& inv : m_invocations)
        if (!inv.cancelled && inv.target.Get() == &owner && (operation.empty() || inv.operation == operation))
            return true;
    return false;
}

void Runtime::RunInvocations() {
    if (m_invocations.empty())
        return;
    struct Due {
        double due;
        uint64_t sequence;
    };
    // Due calls are picked up front, so one scheduled by another, even with delay 0, waits for the
    // next frame. Only the target's existence is asked: disabled components get their calls too.
    std::vector<Due> due;
    for (auto& inv : m_invocations)
        if (!inv.cancelled && inv.target && inv.due <= m_gameTime + kTimeSlack)
            due.push_back({inv.due, inv.sequence});
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (const Due& d : due) {
        // Calls made so far may have scheduled (growing the list) or cancelled others.
        auto it = std::find_if(m_invocations.begin(), m_invocations.end(),
                               [&](const Invocation& inv) { return inv.sequence == d.sequence; });
        if (it == m_invocations.end() || it->cancelled)
            continue;
        Component* target = it->target.Get();
        if (!target) {
            it->cancelled = true;
            continue;
        }
        const OperationInfo* op = it->op;
        // Counting from the due time keeps the rhythm: with due 1.0, period 0.5 and game time 1.7
        // the call is made once, and the one missed at 1.5 follows next frame. This must precede
        // invoke, which may grow the list and invalidate `it`.
        if (it->period > 0)
            it->due += it->period;
        else
            it->cancelled = true;
        op->invoke(target, Value{});
    }
    std::erase_if(m_invocations, [](const Invocation& inv) { return inv.cancelled || !inv.target; });
}

} // namespace Engine
