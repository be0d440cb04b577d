#pragma once
// The two-pass reader behind scene and template files. Pass one builds every object and
// component of a file (from the type registry's factories) so that references can resolve;
// pass two reads the component fields. Faults are collected, each with its JSON path.

#include "engine/core/data_node.h"
#include "engine/core/field_traits.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Component;
class Scene;
class SceneObject;
class TypeInfo;
} // namespace Engine

namespace Engine::Data::detail {

/// Reads the objects of one file; the caller places the roots, then asks for the fields.
class SceneReader final : public FieldReadContext {
public:
    /// `label` names the file in messages.
    explicit SceneReader(std::string label);
    ~SceneReader() override;
    SceneReader(const SceneReader&) = delete;

    /// Pass one: builds the object at `path` with its components and children; null when the
    /// object itself is unusable. Faults inside it are recorded and the rest is still built.
    std::unique_ptr<SceneObject> BuildObject(const DataNode& node, const std::string& path);
    /// Names a root of the file, the starting point of reference paths.
    void AddRoot(SceneObject& root) { m_roots.push_back(&root); }
    /// Pass two: reads the fields of every component built in pass one.
    void ReadFields();

    /// Records a fault at `path` (a JSON path; empty for the whole file).
    void Fault(const std::string& path, std::string_view message);
    /// Refuses every key of `node` not in `allowed`; false when one was refused.
    bool CheckKeys(const DataNode& node, const std::string& path,
                   std::initializer_list<std::string_view> allowed);
    bool failed() const { return m_faultCount > 0; }
    /// Every fault, one a line, each starting with the file's label.
    std::string ErrorMessage() const;

    Object* ResolveReference(std::string_view path, std::string& error) override;
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path, std::string& error) override;

private:
    struct PendingFields {
        Component* component;
        const TypeInfo* type;
        const DataNode* fields;
        std::string path;
    };

    void ReadTransform(SceneObject& object, const DataNode& node, const std::string& path);
    void BuildComponent(SceneObject& object, const DataNode& node, const std::string& path);
    void AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

    std::string m_label;
    std::vector<std::string> m_faults;
    int m_faultCount = 0;
    std::vector<SceneObject*> m_roots;
    std::vector<PendingFields> m_pending;
    // NOTE: SceneObject adopts children only through Transform::SetParent, which moves an object
    // out of the list that owns it; new children pass through this scene's roots on their way.
    std::unique_ptr<Scene> m_staging;
};

} // namespace Engine::Data::detail
