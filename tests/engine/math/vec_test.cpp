/*
 * Checks the vector types' axis conventions, their blending and stepping, and the use of Vec2i as
 * a hash key. Exact == is used where the result is exact or must land on the target, and
 * ApproximatelyEqual where rounding may enter.
 */
#include "engine/math/vec.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace Engine;

TEST(Vec, CrossIsRightHandedAndForwardIsPlusZ) {
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Vec3::Forward(), Vec3(0, 0, 1));
}

// Dividing by a zero length would give NaN, which then spreads through later arithmetic.
TEST(Vec, NormalizingZeroGivesZeroNotNaN) {
    EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
    EXPECT_EQ(Vec2::Zero().Normalized(), Vec2::Zero());
    EXPECT_NEAR(Vec3(3, 4, 12).Normalized().Magnitude(), 1.0f, 1e-6f);
}

// The distance is 5, so a step of 10 stops at the target and one of 2.5 goes halfway. Starting on
// the target with a step of 0 must not divide by the zero distance.
TEST(Vec, MoveTowardsNeverOvershoots) {
    EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 10.0f), Vec3(3, 4, 0));
    EXPECT_TRUE(ApproximatelyEqual(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 2.5f), {1.5f, 2.0f, 0}, 1e-6f));
    EXPECT_EQ(Vec2::MoveTowards({1, 1}, {1, 1}, 0.0f), Vec2(1, 1));
}

TEST(Vec, LerpClampsButUnclampedExtrapolates) {
    EXPECT_EQ(Vec2::Lerp({0, 0}, {2, 4}, 2.0f), Vec2(2, 4));
    EXPECT_EQ(Vec2::LerpUnclamped({0, 0}, {2, 4}, 2.0f), Vec2(4, 8));
    EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, -1.0f), Vec3::Zero());
}

TEST(Vec, Vec2AndVec3ConvertOnTheZPlane) {
    Vec3 lifted(Vec2{1, 2});
    EXPECT_EQ(lifted, Vec3(1, 2, 0));
    EXPECT_EQ(Vec3(5, 6, 7).XY(), Vec2(5, 6));
}

TEST(Vec, ApproximatelyEqualIsAPerAxisBox) {
    EXPECT_TRUE(ApproximatelyEqual({9, 9, 0}, Vec3::Zero(), 10.0f)); // distance 12.7, but each axis is within
    EXPECT_FALSE(ApproximatelyEqual({0, 0, 10}, Vec3::Zero(), 10.0f)); // strict
}

// Lookup goes by value: the sum {1, 2} is found although it is a new object. The hashes of {1, 2}
// and {2, 1} must differ, since a symmetric mix such as x ^ y would make every mirrored pair of
// cells collide.
TEST(Vec, Vec2iKeysAHashSet) {
    std::unordered_set<Vec2i> cells{{0, 0}, {1, 2}, {2, 1}, {-1, 0}};
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_TRUE(cells.contains(Vec2i{1, 1} + Vec2i{0, 1}));
    EXPECT_FALSE(cells.contains(Vec2i{0, -1}));
    EXPECT_NE(std::hash<Vec2i>{}({1, 2}), std::hash<Vec2i>{}({2, 1}));
}
