/*
 * Keeps the one process-wide test for UI presses, numbered by generation so that an outdated
 * connection can't remove a newer test.
 */
#include "engine/input/ui_press_claim.h"

#include <cstdint>

namespace Engine {

namespace {

struct ClaimState {
    UIPressClaim::Test test;
    uint64_t generation = 0;
};

ClaimState& Current() {
    static ClaimState state;
    return state;
}

} // namespace

ScopedConnection UIPressClaim::Set(Test test) {
    ClaimState& s = Current();
    s.test = std::move(test);
    uint64_t mine = ++s.generation;
    return ScopedConnection([mine] {
        ClaimState& now = Current();
        if (now.generation == mine)
            now.test = nullptr;
    });
}

bool UIPressClaim::Claims(Vec2 screenPoint) {
    const ClaimState& s = Current();
    // Calling an empty std::function throws, so the check for a test has to come first.
    return s.test && s.test(screenPoint);
}

void UIPressClaim::Reset() {
    ClaimState& s = Current();
    s.test = nullptr;
    ++s.generation;
}

} // namespace Engine
