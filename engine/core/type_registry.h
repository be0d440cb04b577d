#pragma once
// The type registry: every component type and plain record that scene data can hold registers
// its full dotted name, a factory, its scene-data fields and the operations callable by name.
//
// Registration is one block beside the class, in its source file:
//
//   ORVALE_REGISTER_TYPE(SceneLoader, "Orvale.Utilities.SceneManagement.SceneLoader") {
//       type.Field("sceneName", &SceneLoader::sceneName).Operation("Load", &SceneLoader::Load);
//   }

#include "engine/core/data_node.h"
#include "engine/core/field_traits.h"
#include "engine/core/scene_data_hooks.h"
#include "engine/core/value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

class Component;

/// A scene-data field of a registered type.
struct FieldInfo {
    std::string name;
    /// Reads `node` into the field of `object`; an error names `path`.
    std::function<FieldResult(void* object, const DataNode& node, FieldReadContext& context,
                              const std::string& path)>
        read;
    /// The field's scene-data hooks on `object`; null for fields whose type has none.
    std::function<ISceneDataHooks*(void* object)> hooks;
};

/// The kind of argument an operation takes.
/// Shared: a shared object or record (a texture, a byte array, a pointer event), which only code
/// and events can pass; scene data cannot give it as a constant.
enum class ArgKind { None, Bool, Int, Float, String, Object, Shared };

/// An operation callable by name from scene data, timed invocations and messages.
struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Calls the operation on `object`; `arg` is converted to the operation's argument type.
    std::function<void(void* object, const Value& arg)> invoke;
};

class TypeInfo {
public:
    std::string fullName;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> create;                // components, null when abstract
    std::function<std::unique_ptr<Component>(const Component&)> clone; // components
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    /// The registered base type, or null.
    const TypeInfo* Base() const;
    /// The field by name, searching base types too.
    const FieldInfo* FindField(std::string_view name) const;
    /// The operation by name, searching base types too.
    const OperationInfo* FindOperation(std::string_view name) const;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeInfo* other) const;
    /// The last part of the dotted name.
    std::string_view ShortName() const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    const TypeInfo* Find(std::string_view fullName) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Of() const {
        return Find(std::type_index(typeid(T)));
    }
    /// The registered type of a live component (its dynamic type).
    const TypeInfo* TypeOf(const Component& component) const;
    TypeInfo& Add(TypeInfo info);
    const std::vector<std::unique_ptr<TypeInfo>>& All() const { return m_types; }

private:
    std::vector<std::unique_ptr<TypeInfo>> m_types;
};

namespace detail {

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_pointer_v<D>)
        return ArgKind::Object;
    else
        return ArgKind::Shared;
}

/// Converts a value to an operation's argument type; a value of another kind gives the type's default.
template <class A>
std::decay_t<A> FromValue(const Value& v) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&v))
            return *b;
        if (auto* i = std::get_if<int32_t>(&v))
            return *i != 0;
        return false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int32_t>(&v))
            return static_cast<D>(*i);
        if (auto* f = std::get_if<float>(&v))
            return static_cast<D>(static_cast<int32_t>(*f));
        if (auto* b = std::get_if<bool>(&v))
            return static_cast<D>(*b ? 1 : 0);
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&v))
            return *f;
        if (auto* i = std::get_if<int32_t>(&v))
            return static_cast<D>(*i);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&v))
            return D(*s);
        return D{};
    } else if constexpr (std::is_pointer_v<D>) {
        if (auto* id = std::get_if<ObjectId>(&v))
            return dynamic_cast<D>(ObjectTable::Resolve(*id));
        return nullptr;
    } else if constexpr (IsSharedPtr<D>::value) {
        return SharedFromValue<typename IsSharedPtr<D>::Element>(v);
    } else {
        if (auto shared = SharedFromValue<D>(v))
            return *shared;
        return D{};
    }
}

} // namespace detail

/// Fills in a TypeInfo for T inside a registration block.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    /// Names the registered base type whose fields and operations T inherits.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.baseType = typeid(B);
        return *this;
    }

    /// A scene-data field; its default is whatever the constructor gives.
    template <class F, class C>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo field{
            std::move(name),
            [member](void* obj, const DataNode& node, FieldReadContext& ctx, const std::string& path) {
                return FieldTraits<F>::Read(static_cast<T*>(obj)->*member, node, ctx, path);
            },
            {}};
        if constexpr (std::is_base_of_v<ISceneDataHooks, F>)
            field.hooks = [member](void* obj) -> ISceneDataHooks* { return &(static_cast<T*>(obj)->*member); };
        m_info.fields.push_back(std::move(field));
        return *this;
    }

    /// An operation without argument; any result is ignored.
    template <class R, class C>
    TypeBuilder& Operation(std::string name, R (C::*fn)()) {
        m_info.operations.push_back({std::move(name), ArgKind::None,
                                     [fn](void* obj, const Value&) { (static_cast<T*>(obj)->*fn)(); }});
        return *this;
    }

    /// An operation with one argument.
    template <class R, class C, class A>
    TypeBuilder& Operation(std::string name, R (C::*fn)(A)) {
        m_info.operations.push_back(
            {std::move(name), detail::ArgKindOf<A>(),
             [fn](void* obj, const Value& v) { (static_cast<T*>(obj)->*fn)(detail::FromValue<A>(v)); }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

template <class T>
bool RegisterType(const char* fullName, void (*block)(TypeBuilder<T>&));

} // namespace Engine

#define ORVALE_REGISTER_CAT2(a, b) a##b
#define ORVALE_REGISTER_CAT(a, b) ORVALE_REGISTER_CAT2(a, b)

/// Registers T under its full dotted name; the braces that follow fill in `type`.
#define ORVALE_REGISTER_TYPE(T, fullName)                                                                    \
    static void ORVALE_REGISTER_CAT(orvaleRegister_, __LINE__)(::Engine::TypeBuilder<T> & type);             \
    [[maybe_unused]] static const bool ORVALE_REGISTER_CAT(orvaleRegistered_, __LINE__) =                    \
        ::Engine::RegisterType<T>(fullName, &ORVALE_REGISTER_CAT(orvaleRegister_, __LINE__));                \
    static void ORVALE_REGISTER_CAT(orvaleRegister_,                                                         \
                                    __LINE__)([[maybe_unused]] ::Engine::TypeBuilder<T> & type)
