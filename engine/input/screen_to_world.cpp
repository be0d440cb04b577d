/*
 * Keeps one process-wide screen-to-world mapping, with a generation count that tells a connection
 * whether the mapping it set is still current.
 */
#include "engine/input/screen_to_world.h"

#include <cstdint>

namespace Engine {

namespace {

struct MappingState {
    ScreenToWorld::Mapping mapping;
    uint64_t generation = 0;
};

MappingState& Current() {
    static MappingState state;
    return state;
}

} // namespace

ScopedConnection ScreenToWorld::Set(Mapping mapping) {
    MappingState& s = Current();
    s.mapping = std::move(mapping);
    uint64_t mine = ++s.generation;
    return ScopedConnection([mine] {
        MappingState& now = Current();
        // If A was set as generation 1 and B as 2, releasing A's connection compares 2 with 1 and
        // leaves B in place.
        if (now.generation == mine)
            now.mapping = nullptr;
    });
}

Vec2 ScreenToWorld::Convert(Vec2 screenPoint) {
    const MappingState& s = Current();
    return s.mapping ? s.mapping(screenPoint) : screenPoint;
}

bool ScreenToWorld::IsIdentity() {
    return !Current().mapping;
}

void ScreenToWorld::Reset() {
    MappingState& s = Current();
    s.mapping = nullptr;
    ++s.generation;
}

} // namespace Engine
