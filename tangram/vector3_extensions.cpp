/*
 * Works on each axis by itself: the comparison hands x, y and z in turn to the float comparison,
 * and the clamped lerp limits its factors before passing them to the unclamped one.
 */
#include "tangram/vector3_extensions.h"

#include "tangram/float_extensions.h"

#include <algorithm>

namespace Orvale::Utilities {

bool Vector3Extensions::Approximately(Engine::Vec3 vectorA, Engine::Vec3 vectorB, float tolerance) {
    return FloatExtensions::Approximately(vectorA.x, vectorB.x, tolerance) &&
           FloatExtensions::Approximately(vectorA.y, vectorB.y, tolerance) &&
           FloatExtensions::Approximately(vectorA.z, vectorB.z, tolerance);
}

Engine::Vec3 Vector3Extensions::Lerp(Engine::Vec3 vectorA, Engine::Vec3 vectorB, Engine::Vec3 t) {
    return LerpUnclamped(
        vectorA, vectorB,
        {std::clamp(t.x, 0.0f, 1.0f), std::clamp(t.y, 0.0f, 1.0f), std::clamp(t.z, 0.0f, 1.0f)});
}

Engine::Vec3 Vector3Extensions::LerpUnclamped(Engine::Vec3 vectorA, Engine::Vec3 vectorB, Engine::Vec3 t) {
    // A factor of 1.5 between 2 and 4 gives 2 + 2 * 1.5 = 5, past the end.
    return {vectorA.x + (vectorB.x - vectorA.x) * t.x, vectorA.y + (vectorB.y - vectorA.y) * t.y,
            vectorA.z + (vectorB.z - vectorA.z) * t.z};
}

} // namespace Orvale::Utilities
