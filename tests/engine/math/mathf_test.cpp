/*
 * Checks the scalar helpers for wrapping, blending, stepping and comparing floats, with most
 * weight on negative input, empty ranges and values past the end.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

using namespace Engine;

// The calls run while the table is built; the loop only compares. Repeat(-0.5, 2) must give -0.5 +
// 2 = 1.5, where fmod would keep the sign and give -0.5. PingPong(3, 2) has gone 1 past the length
// and so comes back to 2 - 1 = 1.
TEST(Mathf, WrappingAndStepping) {
    struct Case {
        const char* what;
        float got, expected;
    } cases[] = {
        {"Repeat wraps past the length", Repeat(7.5f, 3.0f), 1.5f},
        {"Repeat wraps negatives upwards", Repeat(-0.5f, 2.0f), 1.5f},
        {"Repeat of a zero length is 0", Repeat(5.0f, 0.0f), 0.0f},
        {"PingPong rises first", PingPong(0.5f, 2.0f), 0.5f},
        {"PingPong falls after the length", PingPong(3.0f, 2.0f), 1.0f},
        {"PingPong is back at 0 after two lengths", PingPong(4.0f, 2.0f), 0.0f},
        {"Lerp clamps t", Lerp(2.0f, 4.0f, 1.5f), 4.0f},
        {"LerpUnclamped extrapolates", LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
        {"InverseLerp is clamped", InverseLerp(10.0f, 20.0f, 25.0f), 1.0f},
        {"InverseLerp of an empty range is 0", InverseLerp(3.0f, 3.0f, 3.0f), 0.0f},
        {"MoveTowards stops at the target", MoveTowards(1.0f, 1.2f, 0.5f), 1.2f},
        {"MoveTowards steps downwards", MoveTowards(1.0f, -3.0f, 0.5f), 0.5f},
        {"Sign of 0 is 1", Sign(0.0f), 1.0f},
        {"Sign of a negative is -1", Sign(-0.1f), -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got, c.expected, 1e-6f) << c.what;
    }
}

// Near 1 the tolerance is about 1e-6, so a gap of 5e-7 passes and one of 1e-5 fails.
TEST(Mathf, ApproximatelyIsRelativeWithATinyFloor) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f)); // relative: 1e-6 of a million is 1
    EXPECT_FALSE(Approximately(0.0f, 1e-30f));     // the absolute floor is only 8 × the smallest float
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
}
