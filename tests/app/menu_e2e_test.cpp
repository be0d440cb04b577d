// The app binary itself: two starts sharing one settings database show the main menu's
// information popup on the first start only.

#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using E2E::kBinary;

// Runs the app headless until the main menu has opened and saves its picture.
Engine::Texture RunAndShoot(const std::filesystem::path& dataDir, const std::filesystem::path& png,
                            const std::string& lang = "C") {
    std::string command = "LANG=" + lang + " LC_ALL= LC_MESSAGES= '" + kBinary +
                          "' --headless --frames 30 --data-dir '" + dataDir.string() + "' --screenshot '" +
                          png.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return E2E::Shot(png);
}

float Luminance(const Engine::Texture& t, int x, int yFromTop) {
    auto c = t.GetPixel(x, yFromTop);
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

TEST(MenuEndToEnd, TheInformationPopupShowsOnTheFirstStartOnly) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const auto dir = E2E::FreshFolder("orvale-menu-e2e");

    Engine::Texture first = RunAndShoot(dir / "data", dir / "first.png");
    Engine::Texture second = RunAndShoot(dir / "data", dir / "second.png");
    ASSERT_EQ(first.width(), 1280);
    ASSERT_EQ(second.width(), 1280);
    // The popup dims the whole menu behind it: the sky in a corner is much darker the first time.
    EXPECT_LT(Luminance(first, 40, 40), Luminance(second, 40, 40) - 0.25f);
    // And its white panel covers the gap between the two cards.
    EXPECT_GT(Luminance(first, 640, 450), 0.9f);
    EXPECT_LT(Luminance(second, 640, 450), Luminance(first, 640, 450));
    std::filesystem::remove_all(dir);
}

} // namespace
