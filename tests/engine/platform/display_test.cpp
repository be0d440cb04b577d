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
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Landscape);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 1200, 800));

    display.SetWindowSize(-5, 10);
    EXPECT_EQ(display.GetResolution(), Vec2i(0, 10));
}

TEST(Display, DensityIsZeroWhenUnknown) {
    DesktopDisplay display;
    EXPECT_EQ(display.GetDpi(), 0.0f);
    display.SetDpi(96);
    EXPECT_EQ(display.GetDpi(), 96.0f);
    display.SetDpi(-1);
    EXPECT_EQ(display.GetDpi(), 0.0f);
}

TEST(Display, OrientationFollowsTheShape) {
    struct Case {
        Vec2i resolution;
        ScreenOrientation expected;
    };
    const Case cases[] = {
        {{1920, 1080}, ScreenOrientation::Landscape},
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
    display.SetOrientation(ScreenOrientation::Landscape);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 80, 1080, 2180));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Landscape);

    display.SetSafeArea(std::nullopt);
    display.SetOrientation(std::nullopt);
    EXPECT_EQ(display.GetSafeArea(), Rect(0, 0, 1080, 2340));
    EXPECT_EQ(display.GetOrientation(), ScreenOrientation::Portrait);
}

} // namespace
} // namespace Engine
