/*
 * Builds, messages, moves, destroys and clones trees of scene objects. Each object owns its
 * children and components, while the scene's root list owns the top of each tree. Changes to
 * structure or activity are reported to the current runtime, which does the follow-up work.
 * Cloning first reserves ids for the whole tree, then copies it detached, and only then attaches
 * it to a parent or the active scene.
 */
#include "engine/core/scene_object.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

#include <unordered_map>

namespace Engine {

std::string ContextName(const SceneObject* context) {
    return context ? context->name : std::string();
}

SceneObject::SceneObject(std::string name_) : name(std::move(name_)) {}

SceneObject::SceneObject(CloneTag, const SceneObject& source) : Object(source), name(source.name) {}

SceneObject::~SceneObject() {
    // Children and components go first, while this object still exists for them.
    m_children.clear();
    m_components.clear();
}

// A null scene means the active one. The scene takes ownership and the returned pointer is only
// borrowed.
SceneObject* SceneObject::Create(std::string name, Scene* scene) {
    Runtime& rt = Runtime::Current();
    if (!scene)
        scene = rt.activeScene();
    return scene->AddRoot(std::make_unique<SceneObject>(std::move(name)));
}

bool SceneObject::IsGone(const Component& c) {
    return c.m_destroyed;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->ObjectActivationChanged(*this);
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (auto& child : m_children)
        child->SetSceneRecursive(scene);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("Component type " + type.fullName + " cannot be created", this);
        return nullptr;
    }
    return AttachComponent(type.create());
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_owner = this;
    m_components.push_back(std::move(component));
    // The component is owned and in the list before the runtime hears of it. On an inactive object
    // it is not refreshed here.
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        rt->StructureChanged();
        if (m_activeInHierarchy)
            rt->RefreshComponent(*c);
    }
    return c;
}

// Returns how many components had the operation, or 0 at once when the object is inactive in the
// hierarchy.
int SceneObject::SendMessage(std::string_view operation, const Value& argument) {
    if (!m_activeInHierarchy)
        return 0;
    int reached = 0;
    // A receiver may add components while the message is delivered; only the present ones get it.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : m_components)
        receivers.emplace_back(c.get());
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        // An earlier receiver may have destroyed this one, in which case its reference yields
        // null.
        if (!c)
            continue;
        const TypeInfo* type = c->type();
        const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
        if (!op)
            continue;
        op->invoke(c, argument);
        ++reached;
    }
    return reached;
}

// An inactive object also counts as having no receiver, so RequireReceiver logs an error for it
// too.
int SceneObject::SendMessage(std::string_view operation, const Value& argument, SendMessageOptions options) {
    const int reached = SendMessage(operation, argument);
    if (reached == 0 && options == SendMessageOptions::RequireReceiver)
        Log::Error("SendMessage " + std::string(operation) + " on \"" + name + "\" has no receiver", this);
    return reached;
}

// Works on the topmost ancestor, so calling it on a child moves the whole tree to the persistent
// scene.
void SceneObject::SurviveSceneChanges() {
    SceneObject* root = this;
    while (root->m_parent)
        root = root->m_parent;
    Runtime& rt = Runtime::Current();
    Scene* persistent = rt.persistentScene();
    if (root->m_scene == persistent || !root->m_scene)
        return;
    auto& roots = root->m_scene->m_roots;
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == root) {
            // Ownership is taken out before the erase, which would otherwise destroy the object.
            // The erase shifts the later indices, so the loop must stop after the move.
            auto owned = std::move(roots[i]);
            roots.erase(roots.begin() + static_cast<long>(i));
            owned->SetSceneRecursive(persistent);
            persistent->m_roots.push_back(std::move(owned));
            break;
        }
    rt.StructureChanged();
}

// Only queues the object, so the pointer stays usable after this call. Null and objects no longer
// alive are ignored.
void Destroy(SceneObject* object) {
    if (object && object->IsAlive())
        Runtime::Current().ScheduleDestroy(object);
}

void Destroy(Component* component) {
    if (component && component->IsAlive())
        Runtime::Current().ScheduleDestroy(component);
}

namespace {

// Ids reserved for the clone, keyed by the originals' ids.
struct CloneMap final : CloneRemap {
    std::unordered_map<uint64_t, ObjectId> ids;
    // Packs both halves into one key: slot 2, generation 5 gives 2 * 2^32 + 5 = 8589934597.
    static uint64_t Key(ObjectId id) { return (uint64_t(id.slot) << 32) | id.generation; }
    // An id outside the cloned tree comes back unchanged, so it still means the original object.
    ObjectId Map(ObjectId source) const override {
        auto it = ids.find(Key(source));
        return it == ids.end() ? source : it->second;
    }
    // Covers the whole tree before copying starts, so an id can be mapped even when its object is
    // cloned later.
    void Reserve(const SceneObject& o) {
        ids[Key(o.id())] = ObjectTable::Reserve();
        for (const auto& c : o.components())
            ids[Key(c->id())] = ObjectTable::Reserve();
        for (const auto& child : o.children())
            Reserve(*child);
    }
};

} // namespace

// The copy has no scene or root parent yet; Instantiate sets these once the tree is complete.
std::unique_ptr<SceneObject> SceneObject::CloneTree(const SceneObject& source) {
    std::unique_ptr<SceneObject> copy(new SceneObject(CloneTag{}, source));
    // The local pose is copied, so under a different parent the clone can end up elsewhere in the
    // world.
    copy->transform.localPosition = source.transform.localPosition;
    copy->transform.localRotation = source.transform.localRotation;
    copy->transform.localScale = source.transform.localScale;
    copy->m_activeSelf = source.m_activeSelf;
    for (const auto& c : source.m_components) {
        const TypeInfo* type = c->type();
        if (!type || !type->clone) {
            Log::Error("A component of this object cannot be cloned: its type is not registered as copyable",
                       &source);
            continue;
        }
        // A clone goes through scene data's two steps in pairs: the original writes, the copy reads.
        RunBeforeSceneDataWrite(*c);
        std::unique_ptr<Component> cc = type->clone(*c);
        RunAfterSceneDataRead(*cc);
        cc->m_owner = copy.get();
        copy->m_components.push_back(std::move(cc));
    }
    for (const auto& child : source.m_children) {
        auto cc = CloneTree(*child);
        cc->m_parent = copy.get();
        copy->m_children.push_back(std::move(cc));
    }
    return copy;
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    CloneMap map;
    map.Reserve(original);
    // The previous map is put back after copying, so an Instantiate nested inside a clone step
    // leaves the outer one's mapping intact.
    const CloneRemap* previous = CloneRemap::active;
    CloneRemap::active = &map;
    std::unique_ptr<SceneObject> root = SceneObject::CloneTree(original);
    CloneRemap::active = previous;
    // Ids reserved for components that could not be cloned are given back.
    for (const auto& [key, id] : map.ids)
        if (ObjectTable::Resolve(id) == nullptr)
            ObjectTable::Release(id);

    Runtime& rt = Runtime::Current();
    SceneObject* raw = root.get();
    // A parented clone bypasses AddRoot, so the same steps are done here: parent, ownership and
    // scene are set before activation is reported.
    if (parent) {
        SceneObject& p = parent->sceneObject();
        raw->m_parent = &p;
        p.m_children.push_back(std::move(root));
        raw->SetSceneRecursive(p.m_scene);
        rt.StructureChanged();
        rt.ObjectActivationChanged(*raw);
    } else {
        // Without a parent the clone joins the active scene, even when the original lives in
        // another one.
        rt.activeScene()->AddRoot(std::move(root));
    }
    return raw;
}

} // namespace Engine
