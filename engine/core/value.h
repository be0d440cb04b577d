#pragma once
// A value passed to an operation called by name: a listener's constant argument, an event's
// argument, or a message's parameter.

#include "engine/core/object.h"

#include <cstdint>
#include <string>
#include <variant>

namespace Engine {

using Value = std::variant<std::monostate, bool, int32_t, float, std::string, ObjectId>;

/// Builds a value from a C++ argument; unsupported types give an empty value.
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
    else
        return Value{};
}

} // namespace Engine
