// Float-to-integer conversions: what fits converts, what does not is refused or held to a range.

#include "engine/math/checked_cast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace Engine;

// NaN compares false with every number, so a range test built only on "too small" or "too large"
// would let it through. That is why it has its own row in both tables below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The limit applies to the truncated value, not to the raw one. -2147483648.5 lies below the
// smallest int but truncates to it and is accepted, while -2147483649.0 stays out of range and
// gives an empty optional.
TEST(CheckedCast, WhatFitsConvertsAndWhatDoesNotIsRefused) {
    struct Case {
        const char* what;
        double value;
        std::optional<int> expected;
    } cases[] = {
        {"a fraction is dropped towards zero", 2.9, 2},
        {"also below zero", -2.9, -2},
        {"the largest int", 2147483647.0, 2147483647},
        {"just below the next power of two still truncates to the largest", 2147483647.9, 2147483647},
        {"2^31 does not fit", 2147483648.0, std::nullopt},
        {"the smallest int", -2147483648.0, -2147483647 - 1},
        {"a fraction below the smallest int truncates to it", -2147483648.5, -2147483647 - 1},
        {"one below the smallest does not fit", -2147483649.0, std::nullopt},
        {"1e30 does not fit", 1e30, std::nullopt},
        {"NaN is refused", kNaN, std::nullopt},
        {"infinity is refused", kInf, std::nullopt},
        {"minus infinity is refused", -kInf, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckedCast<int>(c.value), c.expected);
    }
    // For an unsigned byte the accepted inputs run from just above -1 to just below 256, both ends
    // excluded.
    EXPECT_EQ(CheckedCast<std::uint8_t>(255.5), 255);
    EXPECT_EQ(CheckedCast<std::uint8_t>(256.0), std::nullopt);
    EXPECT_EQ(CheckedCast<std::uint8_t>(-0.5), 0) << "a fraction above -1 truncates to 0";
    EXPECT_EQ(CheckedCast<std::uint8_t>(-1.0), std::nullopt);
    // The largest int64 is about 9.223e18 and has no exact double, so the two values stand clearly
    // on either side of it. 9.2e18 is exact as a double, which allows the comparison with the
    // integer literal.
    EXPECT_EQ(CheckedCast<std::int64_t>(9.2e18), std::int64_t(9200000000000000000));
    EXPECT_EQ(CheckedCast<std::int64_t>(9.3e18), std::nullopt);
    // Rounding comes before the range check: 2147483647.5 would pass if truncated, but rounds to
    // 2^31 and is refused.
    EXPECT_EQ(CheckedRound<int>(2.5), 3);
    EXPECT_EQ(CheckedRound<int>(2147483647.5), std::nullopt) << "rounds up past the largest int";
    EXPECT_EQ(CheckedCeil<int>(2.1), 3);
}

TEST(ClampedCast, OutOfRangeValuesAreHeldAndNaNGivesTheLowBound) {
    struct Case {
        const char* what;
        double value;
        int expected;
    } cases[] = {
        {"inside", 7.8, 7},  {"above", 1e30, 100}, {"infinity", kInf, 100},
        {"below", -1e30, 1}, {"NaN", kNaN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both bounds can be returned, and a value between them is still truncated. NaN has no
        // place in the order, so it gets the low bound 1, not 0.
        EXPECT_EQ(ClampedCast<int>(c.value, 1, 100), c.expected);
    }
    // Without explicit bounds the limits are those of the target type.
    EXPECT_EQ(ClampedCast<int>(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(ClampedCast<int>(-kInf), std::numeric_limits<int>::min());
}

} // namespace
