#pragma once
// A scene: a named set of root scene objects, loaded by name from scene data.

#include "engine/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

/// How a scene is opened: Single closes the open scenes (not the persistent one), Additive opens beside them.
enum class SceneLoadMode : int32_t { Single = 0, Additive = 1 };

class Scene : public Object {
public:
    explicit Scene(std::string name);
    ~Scene() override;

    const std::string& name() const { return m_name; }
    /// True from the moment the scene is open until it is closed.
    bool isLoaded() const { return m_loaded; }
    /// The scene that holds objects surviving scene changes.
    bool isPersistent() const { return m_persistent; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }
    /// Adds `object` as the last root (used while a scene is built from data).
    SceneObject* AddRoot(std::unique_ptr<SceneObject> object);

private:
    friend class Runtime;
    friend class SceneObject;
    friend class Transform;

    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
    bool m_loaded = false;
    bool m_persistent = false;
};

/// The progress of a background scene load.
class SceneLoadOperation {
public:
    bool isDone = false;
    std::string sceneName;
    SceneLoadMode mode = SceneLoadMode::Single;
    Ref<Scene> scene; // the opened scene, absent when the load failed
    uint64_t requestedInFrame = 0;
};

} // namespace Engine
