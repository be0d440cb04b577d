#pragma once
// A value passed to an operation called by name: a listener's constant argument, an event's
// argument, or a message's parameter. Besides the plain kinds it carries shared objects (a texture,
// a byte array, a pointer-event record …) by reference, tagged with their exact type.

#include "engine/core/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>

namespace Engine {

/// A shared object inside a value. An operation receives it only when it asks for exactly the
/// carried type: `std::shared_ptr<T>` gets the object itself, `T` (or `const T&`) a copy of it.
struct SharedValue {
    std::shared_ptr<void> object;
    std::type_index type = typeid(void);

    bool operator==(const SharedValue& other) const { return object == other.object && type == other.type; }
};

using Value = std::variant<std::monostate, bool, int32_t, float, std::string, ObjectId, SharedValue>;

namespace detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};
} // namespace detail

/// Builds a value from a C++ argument. Shared pointers are carried as they are, other records
/// (a pointer event, a byte array) as a shared copy; a null shared pointer gives an empty value.
template <class T>
Value ToValue(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return Value{v};
    else if constexpr (std::is_enum_v<D>)
        return Value{static_cast<int32_t>(v)};
    else if constexpr (std::is_integral_v<D>)
        return Value{static_cast<int32_t>(v)};
    else if constexpr (std::is_floating_point_v<D>)
        return Value{static_cast<float>(v)};
    else if constexpr (std::is_convertible_v<D, std::string>)
        return Value{std::string(v)};
    else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>)
        return Value{v ? static_cast<const Object*>(v)->id() : ObjectId{}};
    else if constexpr (detail::IsSharedPtr<D>::value) {
        using E = std::remove_cv_t<typename detail::IsSharedPtr<D>::Element>;
        if (!v)
            return Value{};
        return Value{SharedValue{std::const_pointer_cast<E>(v), typeid(E)}};
    } else if constexpr (std::is_class_v<D> && std::is_copy_constructible_v<D>)
        return Value{SharedValue{std::make_shared<D>(v), typeid(D)}};
    else
        return Value{};
}

/// The shared object of type T inside a value, or null when it carries nothing or another type.
template <class T>
std::shared_ptr<T> SharedFromValue(const Value& v) {
    if (auto* s = std::get_if<SharedValue>(&v))
        if (s->object && s->type == std::type_index(typeid(std::remove_cv_t<T>)))
            return std::static_pointer_cast<T>(s->object);
    return nullptr;
}

} // namespace Engine
