// The comparison helpers and angle functions of the snap check, as tables of cases.

#include "tangram/float_extensions.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/vector3_extensions.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::Vec3;
using Orvale::Utilities::FloatExtensions;
using Orvale::Utilities::ShortestAngleDelta;
using Orvale::Utilities::Vector3Extensions;

namespace {

// Checks the angle and comparison functions with tables of cases: how far one angle lies from
// another, what counts as close, and how a piece's symmetry picks the angle it turns to. The
// functions are called directly, without a scene or a frame, so a row depends on its own numbers
// and not on the rows before it. The last test also uses ShortestAngleDelta in its own
// expectations, so a break there can fail both tests. Angles are in degrees.
TEST(ShortestAngleDelta, TurnsTheShortWayWithinHalfATurn) {
    struct Case {
        // Results lie above -180 and go up to and including 180, so exactly half a turn comes out
        // positive either way: 0 to -180 gives 180. Whole turns drop out: 720 to 10 gives 10.
        float current, target, expected;
    } cases[] = {
        {0, 10, 10},    {10, 0, -10},   {359, 1, 2},    {1, 359, -2},  {268, 270, 2}, {0, 180, 180},
        {180, 0, 180},  {0, 181, -179}, {0, -180, 180}, {720, 10, 10}, {-30, 30, 60}, {350, 10, 20},
        {10, 350, -20}, {0, 0, 0},      {90, 450, 0},   {0, 540, 180}, {45, -315, 0}, {0, 179.5f, 179.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ShortestAngleDelta(c.current, c.target), c.expected)
            << c.current << " -> " << c.target;
}

TEST(FloatExtensions, ToleranceIsStrictForValuesAndAngles) {
    struct Case {
        float a, b, tolerance;
        // The same pair goes through both comparisons: 359 and 1 are 358 apart as values but 2
        // apart as angles. The limit itself is outside, so a tolerance of 0 rejects even equal
        // numbers.
        bool values, angles;
    } cases[] = {
        {0, 9.9f, 10, true, true}, {0, 10, 10, false, false},   {0, -10, 10, false, false},
        {359, 1, 10, false, true}, {1, 359, 3, false, true},    {1, 359, 2, false, false},
        {0, 360, 1, false, true},  {100, 95, 5.5f, true, true}, {0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatExtensions::Approximately(c.a, c.b, c.tolerance), c.values) << c.a << " " << c.b;
        EXPECT_EQ(FloatExtensions::ApproximatelyAngles(c.a, c.b, c.tolerance), c.angles) << c.a << " " << c.b;
    }
}

TEST(Vector3Extensions, ApproximatelyIsAPerAxisBoxAndLerpsArePerAxis) {
    struct Case {
        Vec3 a, b;
        bool within10;
    } cases[] = {
        {{9, 9, 0}, {0, 0, 0}, true},        // outside a circle of 10, inside the box
        {{9.9f, -9.9f, 0}, {0, 0, 0}, true}, // the offset that snaps
        {{10, 0, 0}, {0, 0, 0}, false},      // exactly 10 on one axis does not
        {{0, 0, 10}, {0, 0, 0}, false},      // z counts too
        {{105, 205, 3}, {100, 200, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vector3Extensions::Approximately(c.a, c.b, 10), c.within10) << c.a.x << "," << c.a.y;

    // Each axis has its own factor. Lerp clamps it to 0..1, so -1 stays at the start and 2 stops
    // at the end, 30; LerpUnclamped runs on to -20 and 60.
    EXPECT_EQ(Vector3Extensions::Lerp({0, 0, 0}, {10, 20, 30}, {0.5f, -1, 2}), Vec3(5, 0, 30));
    EXPECT_EQ(Vector3Extensions::LerpUnclamped({0, 0, 0}, {10, 20, 30}, {0.5f, -1, 2}), Vec3(5, -20, 60));
}

// The symmetry rules of the snap: which turns of a piece count as its niche's, which of them a
// snapping piece turns to, and where its rotation tween ends.
TEST(SnapAngles, SymmetryDecidesWhichTurnsMatchAndWhereThePieceTurnsTo) {
    struct Case {
        const char* what;
        float piece, niche;
        int symmetry;
        bool matchesWithin10;
        // The closest angle is the niche's plus whole symmetry steps, left unwrapped; the tween
        // end is the same direction counted from the piece's own angle. For 25 over 300 with steps
        // of 90, closest is 300 + 90 = 390 and the end is 25 + 5 = 30.
        float closest, tweenEnd;
    } cases[] = {
        {"square turned 268 over a niche at 0", 268, 0, 90, true, 270, 270},
        {"square 0 symmetry steps 0, 90, 180, 270", 182, 0, 90, true, 180, 180},
        {"triangle: only the niche's own angle", 268, 0, 360, false, 0, 360},
        {"symmetry 0 counts as 360: 2 over a niche at 0 matches", 2, 0, 0, true, 0, 0},
        {"359 over a niche at 1", 359, 1, 360, true, 1, 361},
        {"358 snapping to 0 turns forward to 360", 358, 0, 360, true, 0, 360},
        {"2 snapping to 358 turns back to -2", 2, 358, 360, true, 358, -2},
        {"parallelogram turned 175 over a niche at 0", 175, 0, 180, true, 180, 180},
        {"parallelogram 90 away matches nothing", 90, 0, 180, false, 0, 0},
        {"the closest of four steps", 350, 135, 90, false, 315, 315},
        {"the closest angle is not wrapped past 360", 25, 300, 90, true, 390, 30},
        {"square 45 off: a tie keeps the smaller step", 45, 0, 90, false, 0, 0},
        {"symmetry 120: three steps", 242, 0, 120, true, 240, 240},
        {"a step above 360 gives no angle at all", 0, 0, 400, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TangramLevelController::angleApproximatleyEqualsConsideringRotationSymmetry(
                      c.piece, c.niche, 10, c.symmetry),
                  c.matchesWithin10);
        EXPECT_FLOAT_EQ(
            TangramLevelController::getClosestAngleConsideringRotationSymmetry(c.piece, c.niche, c.symmetry),
            c.closest);
        const float end = TangramLevelController::SnapEndAngle(c.piece, c.niche, c.symmetry);
        EXPECT_FLOAT_EQ(end, c.tweenEnd);
        // The end looks like the closest angle and is reached without passing half a turn.
        EXPECT_NEAR(ShortestAngleDelta(end, c.closest), 0, 1e-4);
        // From 358, an end of 360 is 2 away, while the equivalent 0 would be 358 away and spin the
        // piece almost all the way round.
        EXPECT_LE(std::fabs(end - c.piece), 180.0f);
    }
}

} // namespace
