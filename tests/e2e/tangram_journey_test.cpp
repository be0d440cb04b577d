// A fresh install's first tangram, from the start scene to the main menu and back, and a second
// start that keeps the progress.

#include "e2e_support.h"
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using E2E::kBinary;
using E2E::Shot;

const std::string kJourney = E2E::kScripts + "tangram_journey.script";

// Runs a script on the data folder of `dir`.
bool RunScript(const std::filesystem::path& dir, const std::string& script) {
    return E2E::RunApp(dir, "--data-dir data --script '" + script + "'");
}

// Mean colour difference over the band of level cards.
double CardBandDifference(const Engine::Texture& a, const Engine::Texture& b) {
    double sum = 0;
    int n = 0;
    for (int y = 260; y < 520; y += 4)
        for (int x = 0; x < 1280; x += 4) {
            auto p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++n;
        }
    return sum / n;
}

TEST(TangramJourney, AFreshInstallSolvesTheFirstLevelAndTheMapKeepsTheProgress) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const auto dir = E2E::FreshFolder("orvale-journey");

    ASSERT_TRUE(RunScript(dir, kJourney)) << "see " << (dir / "log.txt");
    for (const char* shot : {"menu-first.png", "map-start.png", "tutorial-hand.png", "walk.png",
                             "map-after.png", "menu-back.png"}) {
        Engine::Texture t = Shot(dir / shot);
        EXPECT_EQ(t.width(), 1280) << shot;
    }
    {
        // The finished level unlocked the next one, the hand is done for good, and both are stored.
        auto store = Engine::SettingsStore::Open(dir / "data" / "settings.sqlite3");
        EXPECT_EQ(store->GetInt("TangramMapController.lastUnlockedIndex", -1), 1);
        EXPECT_EQ(store->GetInt("TangramTutorial", 0), 1);
        EXPECT_EQ(store->GetInt("MainMenuController.infoPopupShownOnce", 0), 1);
    }
    // The map changed while the robot walked to the new level.
    EXPECT_GT(CardBandDifference(Shot(dir / "map-start.png"), Shot(dir / "map-after.png")), 0.02);

    // A second start: no popup this time, straight to the map, which shows the progress kept.
    {
        std::ofstream second(dir / "second.script");
        second << "wait 1\npress 400 430\nrelease 400 430\nwait 1\nscreenshot map-second.png\nquit\n";
    }
    ASSERT_TRUE(RunScript(dir, (dir / "second.script").string()));
    Engine::Texture again = Shot(dir / "map-second.png");
    EXPECT_LT(CardBandDifference(again, Shot(dir / "map-after.png")), 0.02) << "the map opens as it was left";
    EXPECT_GT(CardBandDifference(again, Shot(dir / "map-start.png")), 0.02)
        << "and not as on a fresh install";
    std::filesystem::remove_all(dir);
}

} // namespace
