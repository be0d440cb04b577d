#pragma once
// A fast dynamic_cast for the walks that run over every component of every frame (gathering a
// frame's sources, the canvas walk, the layout pass). A failed dynamic_cast compares type names
// along the class's bases, which across the engine's libraries is a string compare each; whether a
// class is a T never changes, so it is found out once per class and remembered. Module-internal;
// the remembered answers belong to the calling thread.

#include "engine/core/component.h"
#include "engine/core/runtime.h"

#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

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

/// The active components of `runtime` that are a T, in hierarchy order (as VisitActiveComponents
/// meets them), whether enabled or not: the caller filters by its own state (enabled, a target
/// texture, a root canvas), which may change without a change of structure. The list is found
/// once per structure version of the runtime and kept until the next change; the copy returned
/// stays valid while the caller's own steps change the structure.
template <class T>
std::vector<T*> ActiveOfKind(const Runtime& runtime) {
    struct Cache {
        uint64_t version = 0;
        std::vector<T*> list;
    };
    thread_local Cache cache;
    if (cache.version == 0 || cache.version != runtime.structureVersion()) {
        cache.list.clear();
        runtime.VisitActiveComponents([&](Component& c) {
            if (T* t = As<T>(&c))
                cache.list.push_back(t);
        });
        cache.version = runtime.structureVersion();
    }
    return cache.list;
}

} // namespace Engine::Detail
