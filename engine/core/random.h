#pragma once
// The platform's random generator: one per process, seeded at start; tests may seed it.

#include <cstdint>

namespace Engine {

class Random {
public:
    /// A uniform whole number from `minInclusive` to `maxExclusive` − 1 (`minInclusive` when the range is
    /// empty).
    static int Range(int minInclusive, int maxExclusive);
    /// A uniform number in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Restarts the sequence from `seed`.
    static void InitState(uint32_t seed);
};

} // namespace Engine
