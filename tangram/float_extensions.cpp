#include "tangram/float_extensions.h"

#include <algorithm>
#include <cmath>

namespace Orvale::Utilities {

float ShortestAngleDelta(float current, float target) {
    const float d = target - current;
    // Wrapped into 0..360 first; the clamp catches the rounding of floor for tiny negative d.
    float r = std::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (r > 180.0f)
        r -= 360.0f;
    return r;
}

bool FloatExtensions::Approximately(float valueA, float valueB, float tolerance) {
    return std::fabs(valueA - valueB) < tolerance;
}

bool FloatExtensions::ApproximatelyAngles(float valueA, float valueB, float tolerance) {
    return std::fabs(ShortestAngleDelta(valueA, valueB)) < tolerance;
}

} // namespace Orvale::Utilities
