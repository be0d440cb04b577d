/*
 * Checks rotations built from Euler angles or an axis and an angle, then read back, composed,
 * blended and measured. Many checks compare quaternions with ==, which takes q and -q as the same
 * rotation, so a result may come out with either sign. Where a sign or an axis convention matters,
 * the tests rotate a vector and look at where it lands. Angles are in degrees throughout.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// Degrees apart on the circle, so 359.9999 and 0 count as equal.
float AngleGap(float a, float b) {
    // Takes the shorter of the two arcs: for 359.9999 and 0, d is 359.9999 and 360 - d is 0.0001.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::fmin(d, 360.0f - d);
}

// A failure is reported at the line inside this helper, so the text in what is needed to tell
// which call failed.
void ExpectVecNear(Vec3 got, Vec3 expected, const char* what) {
    EXPECT_TRUE(ApproximatelyEqual(got, expected, 1e-4f))
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ")";
}

} // namespace

// Readings are brought into 0 to 360, so -90 returns as 270 and -735 as 345. An x of 120 cannot be
// read back as such: the same rotation is x = 60 with y and z both turned by 180.
TEST(Quaternion, EulerReadsBackIn0To360) {
    struct Case {
        Vec3 in, readBack;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{0, 0, -90}, {0, 0, 270}},
        {{30, 0, 0}, {30, 0, 0}},         {{-30, 0, 0}, {330, 0, 0}},
        {{0, 45, 0}, {0, 45, 0}},         {{0, -180, 0}, {0, 180, 0}},
        {{10, 20, 30}, {10, 20, 30}},     {{-45, 200, 100}, {315, 200, 100}},
        {{80, 300, 359}, {80, 300, 359}}, {{0, 720 + 15, -720 - 15}, {0, 15, 345}},
        {{120, 0, 0}, {60, 180, 180}}, // x beyond 90 reads as the equivalent turn
    };
    for (const Case& c : cases) {
        Vec3 e = Quaternion::Euler(c.in).eulerAngles();
        // The upper end is excluded on purpose: adding 360 to a tiny negative angle rounds to
        // exactly 360 in float, and that must not be returned.
        for (float axis : {e.x, e.y, e.z}) {
            EXPECT_GE(axis, 0.0f);
            EXPECT_LT(axis, 360.0f);
        }
        // Compared on the circle, since an expected 0 may come back as 359.9999.
        EXPECT_LT(AngleGap(e.x, c.readBack.x), 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_LT(AngleGap(e.y, c.readBack.y), 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_LT(AngleGap(e.z, c.readBack.z), 1e-3f) << c.in.x << "," << c.in.y << "," << c.in.z;
        // The angles may differ from the input, but they must rebuild the same rotation.
        EXPECT_EQ(Quaternion::Euler(e), Quaternion::Euler(c.in));
    }
}

// With x at 90 or -90, y and z turn about the same line, so many pairs describe one rotation. The
// angles read back are therefore not compared with the input, only the rotation they rebuild.
TEST(Quaternion, EulerAtGimbalLockStillRebuildsTheSameRotation) {
    for (Vec3 in : {Vec3{90, 30, 40}, Vec3{-90, 10, 70}}) {
        Quaternion q = Quaternion::Euler(in);
        EXPECT_EQ(Quaternion::Euler(q.eulerAngles()), q) << in.x << "," << in.y << "," << in.z;
    }
}

// Each of the first three rows would end elsewhere in another order. In the first, x takes forward
// to down and y leaves down alone; with y first, forward would go to right and x would leave it
// there.
TEST(Quaternion, EulerTurnsAboutZThenXThenY) {
    struct Case {
        const char* what;
        Vec3 euler, v, expected;
    } cases[] = {
        {"x before y: forward dips down and y leaves it", {90, 90, 0}, Vec3::Forward(), Vec3::Down()},
        {"z before x: right turns up, then x tips it forward", {90, 0, 90}, Vec3::Right(), Vec3::Forward()},
        {"z before y: up turns left, then y swings it forward", {0, 90, 90}, Vec3::Up(), Vec3::Forward()},
        {"plain y turns forward to right", {0, 90, 0}, Vec3::Forward(), Vec3::Right()},
    };
    for (const Case& c : cases) {
        ExpectVecNear(Quaternion::Euler(c.euler) * c.v, c.expected, c.what);
    }
    Vec3 e{25, -40, 70};
    // The rightmost factor acts first, so this product turns about z, then x, then y.
    Quaternion composed = Quaternion::AngleAxis(e.y, Vec3::Up()) * Quaternion::AngleAxis(e.x, Vec3::Right()) *
                          Quaternion::AngleAxis(e.z, Vec3::Forward());
    EXPECT_EQ(Quaternion::Euler(e), composed);
}

TEST(Quaternion, CompositionMatchesRotatingInTurn) {
    // The axis {1, 1, 0} is not of unit length. AngleAxis has to normalise it, or the inverse and
    // length checks below would not hold.
    const Quaternion qs[] = {Quaternion::Euler(10, 20, 30), Quaternion::AngleAxis(90, {1, 1, 0}),
                             Quaternion::AngleAxis(-135, Vec3::Forward()), Quaternion::Identity()};
    const Vec3 v{0.3f, -2.0f, 1.5f};
    for (Quaternion a : qs) {
        for (Quaternion b : qs) {
            ExpectVecNear((a * b) * v, a * (b * v), "a*b applies b first");
        }
        ExpectVecNear(Quaternion::Inverse(a) * (a * v), v, "inverse undoes");
        EXPECT_NEAR((a * v).Magnitude(), v.Magnitude(), 1e-5f);
    }
    ExpectVecNear(Quaternion::AngleAxis(90, Vec3::Forward()) * Vec3::Right(), Vec3::Up(),
                  "z turns right to up");
    ExpectVecNear(Quaternion::AngleAxis(90, Vec3::Right()) * Vec3::Up(), Vec3::Forward(),
                  "x turns up to forward");
}

// A difference of one degree must still count as unequal, so the tolerance of == has to stay below
// that. A zero axis has no direction to normalise and gives the identity.
TEST(Quaternion, EqualityTreatsNegatedAsSameRotation) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_NE(q, Quaternion::Euler(10, 21, 30));
    EXPECT_EQ(Quaternion::AngleAxis(30, {0, 0, 0}), Quaternion::Identity());
}

TEST(Quaternion, SlerpEndpointsMidpointAndShortestPath) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vec3::Up());
    // The same rotation as b, but its dot product with a is negative. Slerp must take the two ends
    // as neighbours despite that sign.
    const Quaternion bFlipped{-b.x, -b.y, -b.z, -b.w};
    EXPECT_EQ(Quaternion::Slerp(a, b, 0), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 1), b);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vec3::Up()));
    EXPECT_EQ(Quaternion::Slerp(a, bFlipped, 0.5f),
              Quaternion::AngleAxis(45, Vec3::Up())); // not the 315° way
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b);
    // Unclamped, t = 2 continues the 90° turn to 180°, while Slerp above stops at b.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::SlerpUnclamped(a, b, 2.0f)), 180.0f, 1e-2f);
    // At the halfway point a normalised straight blend meets the arc by symmetry, so Lerp also
    // gives 45°. The quarter point below is where equal angular speed matters to Slerp.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 0.5f)), 45.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.25f)), 22.5f, 1e-2f);
}

// Angle measures the shorter way round, so a turn of 270° counts as 90°. RotateTowards takes its
// step in degrees and stops at the target when the step is larger than the remaining angle, as
// with 200 against 90.
TEST(Quaternion, AngleAndRotateTowards) {
    const Quaternion a = Quaternion::Identity();
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 120, 0)), 120.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-2f);
    EXPECT_EQ(Quaternion::Angle(a, a), 0.0f);
    const Quaternion to = Quaternion::Euler(0, 0, 90);
    EXPECT_EQ(Quaternion::RotateTowards(a, to, 30), Quaternion::Euler(0, 0, 30));
    EXPECT_EQ(Quaternion::RotateTowards(a, to, 200), to);
}
