/*
 * Owns a scene's root objects and ties each added root, with its whole subtree, to the scene and
 * the current runtime.
 */
#include "engine/core/scene.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace Engine {

Scene::Scene(std::string name) : m_name(std::move(name)) {}

Scene::~Scene() {
    m_roots.clear();
}

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> object) {
    SceneObject* raw = object.get();
    raw->m_parent = nullptr;
    raw->SetSceneRecursive(this);
    m_roots.push_back(std::move(object));
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        rt->StructureChanged();
        // Before the scene is loaded, a new root only marks the structure changed.
        if (m_loaded)
            rt->ObjectActivationChanged(*raw);
    }
    return raw;
}

} // namespace Engine
