#pragma once
// Float-to-integer conversions that cannot go wrong. Converting a float whose whole part does not
// fit the integer type is undefined behaviour in C++, and sizes, frame counts and angles read from
// data (scene files, scripts, pictures) reach such conversions. Every such place converts through
// these helpers: `CheckedCast` says "does not fit" (the caller refuses the value with a message),
// `ClampedCast` saturates (the caller draws or lays out what it can).

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace Engine {

/// `value` with its fraction dropped (towards zero) as an `Int`, or nothing when it is NaN,
/// infinite or outside the range of `Int`.
template <std::integral Int>
constexpr std::optional<Int> CheckedCast(double value) {
    // The bounds are powers of two (or one less), so these comparisons are exact in double: the
    // upper one is checked as "below 2^digits", which max() + 1 is.
    constexpr double below = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    if (!(value > lowest - 1.0 && value < below))
        return std::nullopt; // NaN fails both comparisons
    return static_cast<Int>(value);
}

/// `value` rounded to the nearest whole number (halves away from zero) as an `Int`, or nothing.
template <std::integral Int>
std::optional<Int> CheckedRound(double value) {
    return CheckedCast<Int>(std::round(value));
}

/// `value` rounded up as an `Int`, or nothing.
template <std::integral Int>
std::optional<Int> CheckedCeil(double value) {
    return CheckedCast<Int>(std::ceil(value));
}

/// `value` with its fraction dropped, held to [lo, hi]; NaN gives `lo`.
template <std::integral Int>
constexpr Int ClampedCast(double value, Int lo = std::numeric_limits<Int>::min(),
                          Int hi = std::numeric_limits<Int>::max()) {
    if (!(value > static_cast<double>(lo)))
        return lo; // below, at, or NaN
    if (!(value < static_cast<double>(hi)))
        return hi;
    return static_cast<Int>(value);
}

} // namespace Engine
