#pragma once
// Math helpers of the utility library.

namespace Orvale::Utilities {

class MathUtils {
public:
    /// The fraction of the remaining distance a spring of `strength` covers in `deltaTime` seconds,
    /// simulated in whole milliseconds (at most one second) so it does not depend on the frame
    /// rate: 1 − (1 − strength × 0.001)^ms, and 0 for a step under half a millisecond.
    static float SpringLerp(float strength, float deltaTime);
};

} // namespace Orvale::Utilities
