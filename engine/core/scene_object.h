#pragma once
// A scene object: a name, an own active flag, a transform and an ordered list of components,
// owning its children. It is active in the scene when it and all its ancestors are active and
// it belongs to a loaded scene.

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;
class Scene;
class TypeInfo;

/// Whether a message must reach some component: with RequireReceiver (0) an object without a
/// component of that operation logs an error; DontRequireReceiver (1) passes it over silently.
enum class SendMessageOptions : int32_t { RequireReceiver = 0, DontRequireReceiver = 1 };

class SceneObject : public Object {
public:
    std::string name;
    Transform transform{*this};

    /// Makes a new empty, active object at the root of `scene` (null: the active scene).
    static SceneObject* Create(std::string name = "New Object", Scene* scene = nullptr);

    explicit SceneObject(std::string name = "New Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;

    bool activeSelf() const { return m_activeSelf; }
    /// Active itself, all ancestors active, and placed in a loaded scene.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Sets the own active flag; the lifecycle steps of the affected components run at once.
    void SetActive(bool active);
    /// The scene this object belongs to, or null (templates and objects being built).
    Scene* scene() const { return m_scene; }
    SceneObject* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }
    /// True once Destroy was called; the object still reads as present until the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }

    /// Adds a component of type T; on an active object its creation and enable steps run at once.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AttachComponent(std::make_unique<T>()));
    }
    /// Adds a component of a registered type; null when the type cannot be made.
    Component* AddComponent(const TypeInfo& type);
    /// Takes ownership of `component` and attaches it (the step behind AddComponent).
    Component* AttachComponent(std::unique_ptr<Component> component);

    /// The first component of type T on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c))
                out.push_back(t);
        return out;
    }
    /// The first T on this object or its descendants, depth first; inactive objects are skipped
    /// unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    /// Every T on this object and its descendants, in depth-first hierarchy order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    /// The first T on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    /// Calls the operation `operation` on every component of this object that has it.
    /// Returns the number of components reached.
    int SendMessage(std::string_view operation, const Value& argument = {});
    /// The same, and with RequireReceiver an error is logged when no component was reached.
    int SendMessage(std::string_view operation, const Value& argument, SendMessageOptions options);

    /// Moves this object (its root, for a child) to the persistent scene, which single-mode
    /// scene loads do not close.
    void SurviveSceneChanges();

private:
    friend class Transform;
    friend class Runtime;
    friend class Scene;
    friend class Component;
    friend SceneObject* Instantiate(const SceneObject&, Transform*);

    struct CloneTag {};
    SceneObject(CloneTag, const SceneObject& source);
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& source);
    static bool IsGone(const Component& c);
    template <class F>
    void VisitDepthFirst(bool includeInactive, F&& visit) const {
        if (!includeInactive && !m_activeInHierarchy)
            return;
        VisitImpl(includeInactive, visit);
    }
    template <class F>
    bool VisitImpl(bool includeInactive, F& visit) const {
        if (!visit(*this))
            return false;
        for (const auto& child : m_children)
            if ((includeInactive || child->m_activeInHierarchy) && !child->VisitImpl(includeInactive, visit))
                return false;
        return true;
    }

    void SetSceneRecursive(Scene* scene);

    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyPending = false;
};

/// Destroys `object` (with its children and components) at the end of the frame.
void Destroy(SceneObject* object);
/// Destroys `component` at the end of the frame.
void Destroy(Component* component);
/// Clones `original` deeply; handles inside it are remapped to the clone. The clone is placed
/// under `parent`, or at the root of the active scene, and its lifecycle steps run for what is active.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

} // namespace Engine
