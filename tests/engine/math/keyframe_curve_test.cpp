#include "engine/math/keyframe_curve.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(KeyframeCurve, KnownPoints) {
    const KeyframeCurve line = KeyframeCurve::Linear(0, 0, 1, 1);
    const KeyframeCurve ease = KeyframeCurve::EaseInOut(0, 0, 1, 1);
    const KeyframeCurve shifted = KeyframeCurve::Linear(2, 10, 4, 20); // slope 5, duration 2
    const KeyframeCurve hill{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}};
    // Tangents are per second, so a steep out-tangent over a long segment bulges by dt × m.
    const KeyframeCurve bulge{{0, 0, 0, 2}, {2, 0, 0, 0}};
    struct Case {
        const char* what;
        const KeyframeCurve& curve;
        float t, expected;
    } cases[] = {
        {"linear start", line, 0.0f, 0.0f},
        {"linear quarter", line, 0.25f, 0.25f},
        {"linear 0.7", line, 0.7f, 0.7f},
        {"linear clamps before", line, -3.0f, 0.0f},
        {"linear clamps after", line, 5.0f, 1.0f},
        {"shifted line midway", shifted, 3.0f, 15.0f},
        {"shifted line at 2.5", shifted, 2.5f, 12.5f},
        {"ease midpoint", ease, 0.5f, 0.5f},
        {"ease starts slow", ease, 0.25f, 0.15625f},
        {"ease clamps after", ease, 1.5f, 1.0f},
        {"three keys: on the middle key", hill, 1.0f, 1.0f},
        {"three keys: rising half", hill, 0.5f, 0.5f},
        {"three keys: falling half", hill, 1.5f, 0.5f},
        {"three keys: falling quarter", hill, 1.75f, 0.15625f},
        {"three keys: after the end", hill, 9.0f, 0.0f},
        {"tangent scaled by duration", bulge, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.what;
    }
}

TEST(KeyframeCurve, EmptyAndSingleKey) {
    EXPECT_EQ(KeyframeCurve{}.Evaluate(0.5f), 0.0f);
    const KeyframeCurve one{{1, 7, 3, 3}};
    for (float t : {-1.0f, 1.0f, 4.0f}) {
        EXPECT_EQ(one.Evaluate(t), 7.0f);
    }
}

TEST(KeyframeCurve, AddKeyKeepsTimeOrder) {
    KeyframeCurve c;
    c.AddKey(2, 20);
    c.AddKey(0, 0);
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 11), 2); // equal times go after the existing key
    ASSERT_EQ(c.keys.size(), 4u);
    EXPECT_EQ(c.keys[0].time, 0.0f);
    EXPECT_EQ(c.keys[1].value, 10.0f);
    EXPECT_EQ(c.keys[2].value, 11.0f);
    EXPECT_EQ(c.keys[3].time, 2.0f);
    // Two keys at one time make a step: from t = 1 on the later key rules.
    EXPECT_EQ(c.Evaluate(1.0f), 11.0f);
    EXPECT_NEAR(c.Evaluate(0.999f), 10.0f, 0.01f);

    const KeyframeCurve unsorted{{2, 2, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    EXPECT_NEAR(unsorted.Evaluate(1.5f), 1.5f, 1e-6f);
}

TEST(KeyframeCurve, ManyKeysFindTheRightSegment) {
    // Enough keys to take the binary-search path; each segment lies on y = 2t except the spikes.
    KeyframeCurve c;
    for (int i = 0; i <= 40; ++i) {
        float value = (i % 10 == 5) ? 100.0f : 2.0f * i;
        c.AddKey(Keyframe{float(i), value, 2, 2});
    }
    for (float t : {0.5f, 3.25f, 12.0f, 17.5f, 29.9f, 39.5f}) {
        EXPECT_NEAR(c.Evaluate(t), 2.0f * t, 1e-4f) << t;
    }
    EXPECT_EQ(c.Evaluate(25.0f), 100.0f);
    EXPECT_GT(c.Evaluate(24.5f), 49.0f + 10.0f); // rising into the spike, not the neighbour segment
}
