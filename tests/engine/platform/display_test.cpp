/*
 * Checks how a display reports its resolution, safe area, orientation and density, both for the
 * desktop display that its host feeds and for the test double whose values a test sets. Without an
 * override the orientation follows from the shape of the resolution and the safe area covers all
 * of it. The last test pins the orientations to fixed numbers.
 */
#include "engine/platform/display.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(Display, DesktopFollowsTheWindowTheHostReports) {
    DesktopDisplay display;
    display.SetWindowSize(800, 1200);
    EXPECT_EQ(display.GetResolution(), Vec2i(800, 1200));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 800, 1200));

    display.SetWindowSize(1200, 800);
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 1200, 800));

    // A negative length counts as 0 on its own axis and leaves the other one alone: -5 by 10
    // becomes 0 by 10.
    display.SetWindowSize(-5, 10);
    EXPECT_EQ(display.GetResolution(), Vec2i(0, 10));
}

TEST(Display, DensityIsZeroWhenUnknown) {
    DesktopDisplay display;
    EXPECT_EQ(display.GetDpi(), 0.0f);
    display.SetDpi(96);
    EXPECT_EQ(display.GetDpi(), 96.0f);
    // A negative density means unknown again, so the 96 set before must not survive.
    display.SetDpi(-1);
    EXPECT_EQ(display.GetDpi(), 0.0f);
}

TEST(Display, OrientationFollowsTheShape) {
    struct Case {
        Vec2i resolution;
        ScreenOrientation expected;
    };
    // Landscape needs a width strictly greater than the height: 1920 over 1080 passes, while 1000
    // against 1000 and 0 against 0 do not and give Portrait.
    const Case cases[] = {
        {{1920, 1080}, ScreenOrientation::LandscapeLeft},
        {{1080, 1920}, ScreenOrientation::Portrait},
        {{1000, 1000}, ScreenOrientation::Portrait}, // a square is not wider than tall
        {{0, 0}, ScreenOrientation::Portrait},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationOf(c.resolution), c.expected) << c.resolution.x << "x" << c.resolution.y;
}

TEST(Display, TheDoubleCanSetSafeAreaAndOrientation) {
    TestDisplay display;
    display.SetResolution({1080, 2340});
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 1080, 2340));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Portrait);

    display.SetSafeArea(Rect(0, 80, 1080, 2180));
    // The shape of 1080 by 2340 gives Portrait, as checked above, so LandscapeRight can only come
    // from this override.
    display.SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 80, 1080, 2180));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::LandscapeRight);

    // nullopt removes an override, after which both values are derived from the unchanged
    // resolution again.
    display.SetSafeArea(std::nullopt);
    display.SetOrientation(std::nullopt);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 1080, 2340));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Portrait);
}

TEST(Display, OrientationsKeepThePlatformsNumbers) {
    // Scene data and stored settings hold these numbers.
    struct Case {
        ScreenOrientation orientation;
        int value;
        bool landscape;
    };
    // Undetermined and AutoRotation name no direction, so they are not landscape; only 3 and 4
    // are.
    const Case cases[] = {
        {ScreenOrientation::Undetermined, 0, false},  {ScreenOrientation::Portrait, 1, false},
        {ScreenOrientation::PortraitUpsideDown, 2, false}, {ScreenOrientation::LandscapeLeft, 3, true},
        {ScreenOrientation::LandscapeRight, 4, true}, {ScreenOrientation::AutoRotation, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<int>(c.orientation), c.value);
        EXPECT_EQ(IsLandscape(c.orientation), c.landscape);
    }
}

} // namespace
} // namespace Engine
