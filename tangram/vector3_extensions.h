#pragma once
// Per-axis comparisons and interpolations of 3D vectors.

#include "engine/math/vec.h"

namespace Orvale::Utilities {

class Vector3Extensions {
public:
    /// True when x, then y, then z each lie strictly within `tolerance` (a per-axis box, not a distance).
    static bool Approximately(Engine::Vec3 vectorA, Engine::Vec3 vectorB, float tolerance);
    /// Per-axis lerp with each factor of `t` clamped to 0..1 first.
    static Engine::Vec3 Lerp(Engine::Vec3 vectorA, Engine::Vec3 vectorB, Engine::Vec3 t);
    /// Per-axis lerp with the factors of `t` used as they are (outside 0..1 overshoots).
    static Engine::Vec3 LerpUnclamped(Engine::Vec3 vectorA, Engine::Vec3 vectorB, Engine::Vec3 t);
};

} // namespace Orvale::Utilities
