#include "tweens/math_utils.h"

#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace Orvale::Utilities {

float MathUtils::SpringLerp(float strength, float deltaTime) {
    deltaTime = std::min(deltaTime, 1.0f);
    // nearbyint rounds halves to even under the default rounding mode.
    int ms = Engine::ClampedCast<int>(std::nearbyint(deltaTime * 1000.0f));
    if (ms < 1)
        return 0;
    // One clamped lerp per millisecond, so the result carries the same float rounding however
    // the frames fall.
    float step = strength * 0.001f;
    float r = 0;
    for (int i = 0; i < ms; ++i)
        r = Engine::Lerp(r, 1, step);
    return r;
}

} // namespace Orvale::Utilities
