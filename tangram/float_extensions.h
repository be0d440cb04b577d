#pragma once
// Comparisons of floats and angles within a tolerance, used by the tangram snap check.

namespace Orvale::Utilities {

/// The shortest signed turn from `current` to `target`, in −180..180 degrees (exactly 180 stays 180).
float ShortestAngleDelta(float current, float target);

class FloatExtensions {
public:
    /// True when |valueA − valueB| < tolerance (strictly).
    static bool Approximately(float valueA, float valueB, float tolerance);
    /// True when the shortest turn between the two angles (degrees) is strictly below `tolerance`.
    static bool ApproximatelyAngles(float valueA, float valueB, float tolerance);
};

} // namespace Orvale::Utilities
