// Every screen a child sees, drawn by the app now, against the pictures in tests/e2e/screens/:
// the main menu (with its one-time popup and without), the level map, level 1 at its start (turned
// pieces and niches, the tutorial hand), a piece held, the solved level's popup, the send screen,
// the drawing board with a drawing, the popup that asks before leaving it, and the save panel.
// Headless, 1280 × 800, on the simulated clock, from screens_tangram.script and
// screens_drawing.script.
//
// The bound allows anti-aliasing and rounding, nothing a child would see: a pixel differs when one
// of its channels is more than kChannelTolerance away from the reference, and at most
// kDifferingShare of a screen's pixels may differ. A piece turned by the wrong sign, a missing
// outline or a shifted label is far outside it.
//
// After an intended change of the look, the new screenshots are left in the folder the failure
// names; look at each, then copy them over the references.

#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kChannelTolerance = 40; // of 255
constexpr double kDifferingShare = 0.004;

const std::filesystem::path kReferences = E2E::kScripts + "screens";

struct Screen {
    const char* file;
    const char* script;
};

const Screen kScreens[] = {
    {"menu-popup.png", "screens_tangram.script"}, {"menu.png", "screens_tangram.script"},
    {"map.png", "screens_tangram.script"},        {"level-start.png", "screens_tangram.script"},
    {"held.png", "screens_tangram.script"},       {"solved.png", "screens_tangram.script"},
    {"send.png", "screens_tangram.script"},       {"board.png", "screens_drawing.script"},
    {"popup-home.png", "screens_drawing.script"}, {"save-panel.png", "screens_drawing.script"},
};

struct Difference {
    int largest = 0;     // largest channel difference, 0..255
    double share = 0;    // share of pixels past the channel tolerance
    bool sameSize = false;
};

Difference Compare(const Engine::Texture& shot, const Engine::Texture& reference) {
    Difference d;
    d.sameSize = shot.width() == reference.width() && shot.height() == reference.height();
    if (!d.sameSize)
        return d;
    long over = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const Engine::ColorRGBA p = shot.GetPixel(x, y), q = reference.GetPixel(x, y);
            const int e = static_cast<int>(std::lround(
                255.0f * std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)})));
            d.largest = std::max(d.largest, e);
            over += e > kChannelTolerance ? 1 : 0;
        }
    d.share = static_cast<double>(over) / (static_cast<double>(shot.width()) * shot.height());
    return d;
}

TEST(Screens, EveryScreenAChildSeesLooksAsItsReferenceWithinAntialiasing) {
    if (!std::filesystem::exists(E2E::kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const auto dir = E2E::FreshFolder("orvale-screens");
    for (const char* script : {"screens_tangram.script", "screens_drawing.script"}) {
        const std::string data = std::string("data-") + script;
        ASSERT_TRUE(E2E::RunApp(dir, "--size 1280x800 --data-dir '" + data + "' --script '" + E2E::kScripts +
                                         script + "'"))
            << script << ": see " << (dir / "log.txt");
    }
    bool allEqual = true;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.file);
        const Engine::Texture shot = E2E::Shot(dir / s.file);
        const Engine::Texture reference = E2E::Shot(kReferences / s.file);
        const Difference d = Compare(shot, reference);
        ASSERT_TRUE(d.sameSize) << shot.width() << " × " << shot.height() << " against " << reference.width()
                                << " × " << reference.height();
        std::printf("%-16s largest channel difference %3d, %.4f %% of pixels past %d\n", s.file, d.largest,
                    100 * d.share, kChannelTolerance);
        EXPECT_LE(d.share, kDifferingShare) << "from " << s.script << "; largest channel difference " << d.largest;
        allEqual = allEqual && d.share <= kDifferingShare;
    }
    if (allEqual)
        std::filesystem::remove_all(dir);
    else
        ADD_FAILURE() << "the new screenshots are in " << dir;
}

} // namespace
