#pragma once
// A fast dynamic_cast for the walks that run over every component of every frame (gathering a
// frame's sources, the canvas walk, the layout pass). A failed dynamic_cast compares type names
// along the class's bases, which across the engine's libraries is a string compare each; whether a
// class is a T never changes, so it is found out once per class and remembered. Module-internal;
// the remembered answers belong to the calling thread.

#include "engine/core/component.h"

#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace Engine::Detail {

/// `component` as a T, or null when it is not one (as dynamic_cast<T*>).
template <class T>
T* As(Component* component) {
    static_assert(std::is_base_of_v<Component, T>);
    if (!component)
        return nullptr;
    thread_local std::unordered_map<const std::type_info*, bool> known;
    const std::type_info* type = &typeid(*component);
    auto it = known.find(type);
    if (it == known.end())
        it = known.emplace(type, dynamic_cast<T*>(component) != nullptr).first;
    return it->second ? static_cast<T*>(component) : nullptr;
}

} // namespace Engine::Detail
