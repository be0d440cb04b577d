/*
 * Holds the registered types and answers look-ups by name or C++ type, then uses them to fill
 * records from scene data. Inheritance is followed through Base, which searches the registry at
 * each call, so a derived type may be registered before its base. Readers stop at the first error
 * and return it with the path of the offending value; what was written before it stays written.
 */
#include "engine/core/type_registry.h"

#include "engine/core/component.h"

#include <typeinfo>

namespace Engine {

// Being built at the first call, the registry is ready for registrations that run during static
// initialization, whichever source file comes first.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    // Each entry has its own allocation, so references and pointers to it survive growth of the
    // vector; IsA relies on this by comparing addresses.
    m_types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    return *m_types.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view fullName) const {
    for (const auto& t : m_types)
        if (t->fullName == fullName)
            return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    for (const auto& t : m_types)
        if (t->type == type)
            return t.get();
    return nullptr;
}

// typeid on a reference to a polymorphic object gives its dynamic type; an unregistered class
// yields null, even if its base is registered.
const TypeInfo* TypeRegistry::TypeOf(const Component& component) const {
    return Find(std::type_index(typeid(component)));
}

const TypeInfo* TypeInfo::Base() const {
    // void marks a type that named no base.
    if (baseType == std::type_index(typeid(void)))
        return nullptr;
    return TypeRegistry::Get().Find(baseType);
}

// The search goes from derived to base, so a field hides one of the same name further up.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const auto& f : t->fields)
            if (f.name == name)
                return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const auto& o : t->operations)
            if (o.name == name)
                return &o;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == other)
            return true;
    return false;
}

// "Orvale.Utilities.SceneManagement.SceneLoader" gives "SceneLoader"; a name without a dot is
// returned whole. The view points into fullName and is valid only while that string is unchanged.
std::string_view TypeInfo::ShortName() const {
    std::string_view n = fullName;
    auto dot = n.rfind('.');
    return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

const TypeInfo* FindRecordType(std::type_index type) {
    const TypeInfo* t = TypeRegistry::Get().Find(type);
    return t && !t->isComponent ? t : nullptr;
}

FieldResult ReadRecordFields(const TypeInfo& type, void* object, const DataNode& node, FieldReadContext& ctx,
                             const std::string& path) {
    if (!node.IsRecord())
        return FieldError(path, "expected a record of type " + type.fullName + ", found " +
                                    std::string(node.KindName()));
    // The data drives the loop, so fields it does not mention keep their present values, while an
    // unknown key is an error.
    for (const auto& [key, value] : node.Members()) {
        const FieldInfo* field = type.FindField(key);
        if (!field)
            return FieldError(path + "." + key, "unknown field of " + type.fullName);
        if (auto e = field->read(object, value, ctx, path + "." + key))
            return e;
    }
    return {};
}

namespace detail {

// Accepts a list in the order of `names` or a record keyed by them. With minCount 3 and n 4, a
// list of three leaves out[3] as the caller set it.
FieldResult ReadFloats(float* out, const char* const* names, int n, int minCount, const DataNode& node,
                       const std::string& path) {
    if (node.IsList()) {
        int count = static_cast<int>(node.Items().size());
        if (count < minCount || count > n)
            return FieldError(path, "expected " + std::to_string(minCount) +
                                        (minCount == n ? "" : " to " + std::to_string(n)) + " numbers");
        for (int i = 0; i < count; ++i) {
            if (!node.Items()[i].IsNumber())
                return FieldError(path + "[" + std::to_string(i) + "]", "expected a number");
            out[i] = static_cast<float>(node.Items()[i].AsNumber());
        }
        return {};
    }
    if (node.IsRecord()) {
        // Unlike a list, a record may name any subset, even none; minCount is not applied and
        // unnamed entries of `out` keep their values.
        for (const auto& [key, value] : node.Members()) {
            int index = -1;
            for (int i = 0; i < n; ++i)
                if (key == names[i])
                    index = i;
            if (index < 0)
                return FieldError(path + "." + key, "unknown component");
            if (!value.IsNumber())
                return FieldError(path + "." + key, "expected a number");
            out[index] = static_cast<float>(value.AsNumber());
        }
        return {};
    }
    return FieldError(path, std::string("expected a list of numbers, found ") + std::string(node.KindName()));
}

} // namespace detail

} // namespace Engine
