/*
 * Turns a parsed data tree into scene objects, recording faults as it goes instead of stopping at
 * the first. BuildObject creates an object with its components and children and queues the
 * components' field records; once the caller has named the roots with AddRoot, ReadFields works
 * through that queue. Field readers call back into ResolveReference and LoadAsset, so a field can
 * refer to an object that stands later in the file. The queue holds bare pointers to components
 * and data nodes, so the built objects and the data tree must both outlive ReadFields.
 */
#include "engine/data/internal/scene_reader.h"

#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/data/json_reader.h"

#include <charconv>

namespace Engine::Data::detail {

namespace {

// Enough to fix a file in one go without burying the first fault.
constexpr int kMaxReportedFaults = 50;

std::string Kind(const DataNode& node) {
    return std::string(node.KindName());
}

// Writes `out` only when all three items are numbers, so on failure the caller's value is
// unchanged. The fault for a bad item carries its index, 1 for y.
bool ReadVec3(Vec3& out, const DataNode& node, const std::string& path, SceneReader& reader) {
    if (!node.IsList() || node.Items().size() != 3) {
        reader.Fault(path, "expected a list of 3 numbers [x, y, z], found " +
                               (node.IsList() ? std::to_string(node.Items().size()) + " items" : Kind(node)));
        return false;
    }
    float v[3];
    for (size_t i = 0; i < 3; ++i) {
        const DataNode& item = node.Items()[i];
        if (!item.IsNumber()) {
            reader.Fault(JoinPath(path, i), "expected a number, found " + Kind(item));
            return false;
        }
        v[i] = static_cast<float>(item.AsNumber());
    }
    out = {v[0], v[1], v[2]};
    return true;
}

} // namespace

SceneReader::SceneReader(std::string label)
    : m_label(std::move(label)), m_staging(std::make_unique<Scene>("Staging")) {}

// Defined here because the header only forward-declares Scene, and unique_ptr needs the complete
// type to delete the staging scene.
SceneReader::~SceneReader() = default;

void SceneReader::Fault(const std::string& path, std::string_view message) {
    // Counting goes on past the limit, so the closing line of ErrorMessage can tell how many
    // faults were left out of the list.
    ++m_faultCount;
    if (m_faultCount > kMaxReportedFaults)
        return;
    m_faults.push_back(path.empty() ? std::string(message) : path + ": " + std::string(message));
}

std::string SceneReader::ErrorMessage() const {
    std::string out;
    for (const auto& f : m_faults) {
        if (!out.empty())
            out += '\n';
        out += m_label + ": " + f;
    }
    // With 53 faults, 50 are listed and this line reports 3 more.
    if (m_faultCount > kMaxReportedFaults)
        out +=
            "\n" + m_label + ": … and " + std::to_string(m_faultCount - kMaxReportedFaults) + " more faults";
    return out;
}

bool SceneReader::CheckKeys(const DataNode& node, const std::string& path,
                            std::initializer_list<std::string_view> allowed) {
    // Goes through all the keys so that one read reports each unknown one. The callers in this
    // file ignore the result and still read the keys they know; the recorded fault is enough to
    // make failed() true.
    bool ok = true;
    for (const auto& [key, value] : node.Members()) {
        bool known = false;
        for (std::string_view a : allowed)
            known |= key == a;
        if (!known) {
            std::string list;
            for (std::string_view a : allowed)
                list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
            Fault(JoinPath(path, key), "unknown key (expected one of " + list + ")");
            ok = false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Pass one: objects and components

std::unique_ptr<SceneObject> SceneReader::BuildObject(const DataNode& node, const std::string& path) {
    // Without a record and a string name there is nothing to build, so these cases return null and
    // the components and children go unread.
    if (!node.IsRecord()) {
        Fault(path, "expected an object record, found " + Kind(node));
        return nullptr;
    }
    CheckKeys(node, path, {"name", "active", "transform", "components", "children"});
    const DataNode* name = node.Member("name");
    if (!name) {
        Fault(path, "an object needs a \"name\"");
        return nullptr;
    }
    if (!name->IsString()) {
        Fault(JoinPath(path, "name"), "expected a string, found " + Kind(*name));
        return nullptr;
    }
    // Reference paths and Transform::Find split names at '/'; such a name could never be found.
    if (name->AsString().find('/') != std::string::npos)
        Fault(JoinPath(path, "name"), "an object name cannot contain '/'");

    // A name containing '/' has its fault recorded but still gets an object, so faults further
    // down show up in the same read.
    auto object = std::make_unique<SceneObject>(name->AsString());
    if (const DataNode* active = node.Member("active")) {
        if (active->IsBool())
            object->SetActive(active->AsBool());
        else
            Fault(JoinPath(path, "active"), "expected a bool, found " + Kind(*active));
    }
    if (const DataNode* transform = node.Member("transform"))
        ReadTransform(*object, *transform, JoinPath(path, "transform"));

    // Components are built before the children, so m_pending lists an object's own fields ahead of
    // its children's, and ReadFields keeps that order.
    if (const DataNode* components = node.Member("components")) {
        std::string here = JoinPath(path, "components");
        if (!components->IsList())
            Fault(here, "expected a list of components, found " + Kind(*components));
        else
            for (size_t i = 0; i < components->Items().size(); ++i)
                BuildComponent(*object, components->Items()[i], JoinPath(here, i));
    }
    // A child that comes back null is left out; its fault is already recorded, and the loop goes
    // on with the next one.
    if (const DataNode* children = node.Member("children")) {
        std::string here = JoinPath(path, "children");
        if (!children->IsList())
            Fault(here, "expected a list of objects, found " + Kind(*children));
        else
            for (size_t i = 0; i < children->Items().size(); ++i)
                if (auto child = BuildObject(children->Items()[i], JoinPath(here, i)))
                    AdoptChild(*object, std::move(child));
    }
    return object;
}

void SceneReader::AdoptChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    // The returned pointer is needed because `child` is empty after the move. From here the
    // staging scene owns the object until SetParent hands it to the parent.
    SceneObject* raw = m_staging->AddRoot(std::move(child));
    raw->transform.SetParent(&parent.transform, false);
}

// Position, rotation and scale are optional and read independently: a missing or faulty one leaves
// the transform's current value, and the others still apply.
void SceneReader::ReadTransform(SceneObject& object, const DataNode& node, const std::string& path) {
    if (!node.IsRecord()) {
        Fault(path, "expected a transform record, found " + Kind(node));
        return;
    }
    CheckKeys(node, path, {"position", "rotation", "scale"});
    Transform& t = object.transform;
    Vec3 v;
    if (const DataNode* position = node.Member("position");
        position && ReadVec3(v, *position, JoinPath(path, "position"), *this))
        t.localPosition = v;
    if (const DataNode* rotation = node.Member("rotation");
        rotation && ReadVec3(v, *rotation, JoinPath(path, "rotation"), *this))
        t.localRotation = Quaternion::Euler(v);
    if (const DataNode* scale = node.Member("scale");
        scale && ReadVec3(v, *scale, JoinPath(path, "scale"), *this))
        t.localScale = v;
}

// A fault in the record or its type returns before anything is created. A fault in "enabled" or
// "fields" does not, so references to this component still resolve and add no follow-on faults.
void SceneReader::BuildComponent(SceneObject& object, const DataNode& node, const std::string& path) {
    if (!node.IsRecord()) {
        Fault(path, "expected a component record, found " + Kind(node));
        return;
    }
    CheckKeys(node, path, {"type", "enabled", "fields"});
    const DataNode* typeName = node.Member("type");
    if (!typeName) {
        Fault(path, "a component needs a \"type\"");
        return;
    }
    std::string typePath = JoinPath(path, "type");
    if (!typeName->IsString()) {
        Fault(typePath, "expected a type name, found " + Kind(*typeName));
        return;
    }
    const TypeInfo* type = TypeRegistry::Get().Find(typeName->AsString());
    if (!type) {
        Fault(typePath, "unknown type \"" + typeName->AsString() + "\"");
        return;
    }
    if (!type->isComponent) {
        Fault(typePath, "\"" + type->fullName + "\" is a record type, not a component");
        return;
    }
    if (!type->create) {
        Fault(typePath, "\"" + type->fullName + "\" cannot be created (it is abstract)");
        return;
    }
    // Stays true when the key is missing or is not a bool.
    bool enabled = true;
    if (const DataNode* e = node.Member("enabled")) {
        if (e->IsBool())
            enabled = e->AsBool();
        else
            Fault(JoinPath(path, "enabled"), "expected a bool, found " + Kind(*e));
    }
    const DataNode* fields = node.Member("fields");
    // Dropping a wrong "fields" after its fault means that a queued node is known to be a record,
    // so ReadFields can go through its members without checking again.
    if (fields && !fields->IsRecord()) {
        Fault(JoinPath(path, "fields"), "expected a record of fields, found " + Kind(*fields));
        fields = nullptr;
    }
    std::unique_ptr<Component> component = type->create();
    // Set before attaching: the object is not in an open scene, so no step runs either way.
    component->SetEnabled(enabled);
    // The object takes ownership, and the queue keeps the raw pointer. The fields wait because
    // they may refer to objects that are not built yet.
    Component* raw = object.AttachComponent(std::move(component));
    if (fields)
        m_pending.push_back({raw, type, fields, JoinPath(path, "fields")});
}

// ---------------------------------------------------------------------------------------------
// Pass two: fields

void SceneReader::ReadFields() {
    // The fields of all queued components are read before the first hook below runs, so a hook can
    // rely on other components' fields having been read. Hooks run even if some fields had faults.
    // The queue is not cleared, so a second call would read everything again.
    for (const PendingFields& p : m_pending)
        for (const auto& [key, value] : p.fields->Members()) {
            std::string here = JoinPath(p.path, key);
            const FieldInfo* field = p.type->FindField(key);
            if (!field) {
                Fault(here, "unknown field of " + p.type->fullName);
                continue;
            }
            if (FieldResult e = field->read(p.component, value, *this, here)) {
                // Field readers start their message with the path they were given.
                ++m_faultCount;
                if (m_faultCount <= kMaxReportedFaults)
                    m_faults.push_back(std::move(*e));
            }
        }
    // Hooked records among the fields ran their after-reading step as they were read; a component
    // with hooks of its own runs its step once all its fields are in.
    for (const PendingFields& p : m_pending)
        if (auto* hooks = dynamic_cast<ISceneDataHooks*>(p.component))
            hooks->OnAfterSceneDataRead();
}

// Walks object names down from a root, then picks a component if asked: "Room/Door#Light:1" goes
// to Door under Room and takes the second component there that matches Light. The first name is
// searched only among the roots given to AddRoot, so those must be in place. `error` is set on
// failure and left untouched on success.
Object* SceneReader::ResolveReference(std::string_view reference, std::string& error) {
    const std::string quoted = "unresolved reference \"" + std::string(reference) + "\"";
    // Without a '#', find gives npos and substr takes the whole reference as the object path.
    auto hash = reference.find('#');
    std::string_view objectPath = reference.substr(0, hash);

    SceneObject* object = nullptr;
    std::string walked;
    std::string_view rest = objectPath;
    while (true) {
        // For "Room/Door" the first turn takes "Room" and leaves "Door"; the second finds no
        // slash, takes "Door" and ends the loop.
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        // Catches an empty path as well as a leading, doubled or trailing '/'.
        if (part.empty()) {
            error = quoted + ": the path has an empty name";
            return nullptr;
        }
        walked += (walked.empty() ? "" : "/") + std::string(part);
        SceneObject* next = nullptr;
        if (!object) {
            // Where names repeat, the first match wins, here and among children below. The walk
            // never goes back to try another one if a later name is missing.
            for (SceneObject* root : m_roots)
                if (root->name == part) {
                    next = root;
                    break;
                }
        } else {
            for (const auto& child : object->children())
                if (child->name == part) {
                    next = child.get();
                    break;
                }
        }
        // `walked` ends at the name that failed: for "Room/Dor/Knob" with no Dor, the message
        // names "Room/Dor".
        if (!next) {
            error = quoted + ": no object \"" + walked + "\" in this file";
            return nullptr;
        }
        object = next;
        if (slash == std::string_view::npos)
            break;
        rest = rest.substr(slash + 1);
    }
    if (hash == std::string_view::npos)
        return object;

    std::string_view typeName = reference.substr(hash + 1);
    // Without a ':' suffix the first matching component is taken.
    int index = 0;
    if (auto colon = typeName.rfind(':'); colon != std::string_view::npos) {
        std::string_view digits = typeName.substr(colon + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // from_chars stops at the first character it cannot use, so `end` must reach the end of
        // the text: "1x" is refused, as are an empty suffix, a negative number and one too large
        // for int.
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || index < 0) {
            error = quoted + ": expected a component index after ':'";
            return nullptr;
        }
        typeName = typeName.substr(0, colon);
    }
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        error = quoted + ": unknown type \"" + std::string(typeName) + "\"";
        return nullptr;
    }
    int seen = 0;
    for (const auto& c : object->components()) {
        const TypeInfo* t = c->type();
        // `seen` counts matches only, because && stops before the increment for other components.
        // With index 1, the first match compares 0 and raises `seen` to 1; the second compares
        // equal and is returned.
        if (t && t->IsA(type) && seen++ == index)
            return c.get();
    }
    // Here `seen` is the total number of matches, so asking for ":2" where two exist reports "only
    // 2 components".
    error = quoted + ": \"" + walked + "\" has " +
            (seen == 0 ? "no component of type " + type->fullName
                       : "only " + std::to_string(seen) + " component" + (seen == 1 ? "" : "s") +
                             " of type " + type->fullName);
    return nullptr;
}

std::shared_ptr<void> SceneReader::LoadAsset(std::type_index type, std::string_view path,
                                             std::string& error) {
    auto asset = Resources::LoadAsset(type, path, error);
    // The path is added only when the loader's message lacks it, so it is not named twice. For
    // "a.png", an empty message becomes: asset "a.png": not found.
    if (!asset && error.find(std::string(path)) == std::string::npos)
        error = "asset \"" + std::string(path) + "\": " + (error.empty() ? "not found" : error);
    return asset;
}

} // namespace Engine::Data::detail
