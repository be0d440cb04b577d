// A child's rough playthrough of levels 1-3 on a fresh install, headless, in landscape
// (1280 x 800) and in portrait (800 x 1280): every piece let go up to 20 px off its niche and
// turned by taps alone. Each level is sent, its signal is heard in the recording over the music,
// and the map ends with level 4 unlocked.

#include "engine/audio/audio_clip.h"
#include "e2e_support.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "engine/settings/settings_store.h"
#include "receiver/level_signal_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using E2E::kBinary;

struct Screen {
    const char* name;
    const char* size;
    int width, height;
};

class RoughPlaythrough : public ::testing::TestWithParam<Screen> {};

TEST_P(RoughPlaythrough, LevelsOneToThreeAreSolvedWithRoughDropsAndTapsSentAndTheNextUnlocked) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const Screen run = GetParam();
    const auto dir = E2E::FreshFolder("orvale-rough-" + std::string(run.name));
    const std::string script =
        E2E::kScripts + "tangram_rough_" + run.name + ".script";
    ASSERT_TRUE(E2E::RunApp(dir, "--scene Tangram --size " + std::string(run.size) + " --data-dir data --script '" +
                                     script + "' --record-audio run.wav"))
        << "see " << (dir / "log.txt");

    {
        auto store = Engine::SettingsStore::Open(dir / "data" / "settings.sqlite3");
        EXPECT_EQ(store->GetInt("TangramMapController.lastUnlockedIndex", -1), 3) << "level 4 is unlocked";
        EXPECT_EQ(store->GetInt("TangramTutorial", 0), 1);
    }
    const std::string prefix = std::string("rough-") + run.size + "-";
    for (const char* shot : {"wiggle.png", "celebration.png", "sent.png", "map-after.png"}) {
        auto bytes = Engine::ReadFileBytes((dir / (prefix + shot)).string());
        ASSERT_TRUE(bytes) << shot;
        auto picture = Engine::DecodePng(*bytes);
        ASSERT_TRUE(picture) << shot;
        EXPECT_EQ(picture->width(), run.width) << shot;
        EXPECT_EQ(picture->height(), run.height) << shot;
    }

    auto clip = Engine::AudioClip::TryLoadFile((dir / "run.wav").string());
    ASSERT_TRUE(clip) << "no recording";
    const std::vector<float> mono = E2E::Mono(clip.clip->samples());
    // The theme plays all along: the recording's quietest second is not silent.
    const size_t second = Engine::AudioClip::SampleRate;
    double quietest = 1e9;
    for (size_t at = 0; at + second <= mono.size(); at += second) {
        double energy = 0;
        for (size_t i = at; i < at + second; ++i)
            energy += static_cast<double>(mono[i]) * mono[i];
        quietest = std::min(quietest, energy / static_cast<double>(second));
    }
    EXPECT_GT(quietest, 1e-6) << "the music plays under everything";
    std::string heard; // the levels the receiver hears, in order
    for (const Receiver::LevelSignal& s : Receiver::DecodeLevelSignals(mono))
        heard += (heard.empty() ? "" : " ") + std::to_string(s.level);
    EXPECT_EQ(heard, "1 2 3") << "each sent level heard once, in order";
    std::filesystem::remove_all(dir);
}

// The last level on an install whose stored progress already unlocks it (as 29 finished levels
// would), the tutorials seen: rough drops and tap turns finish it, the send reads back as "*30#".
TEST(RoughPlaythroughLast, LevelThirtyIsSolvedWithRoughDropsAndTapsAndSentAsItsSignal) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const auto dir = E2E::FreshFolder("orvale-level30");
    std::filesystem::create_directories(dir / "data");
    {
        auto store = Engine::SettingsStore::Open(dir / "data" / "settings.sqlite3");
        ASSERT_TRUE(store);
        store->SetInt("TangramMapController.lastUnlockedIndex", 29);
        store->SetInt("TangramTutorial", 1);
        store->SetInt("TangramSendController.tutorialShownOnce", 1);
    }
    const std::string script = E2E::kScripts + "tangram_level30.script";
    ASSERT_TRUE(E2E::RunApp(dir, "--scene Tangram --size 1280x800 --data-dir data --script '" + script +
                                     "' --record-audio run.wav"))
        << "see " << (dir / "log.txt");
    {
        auto store = Engine::SettingsStore::Open(dir / "data" / "settings.sqlite3");
        EXPECT_EQ(store->GetInt("TangramMapController.rewardShown", 0), 1) << "the last level's reward";
    }
    for (const char* shot : {"celebration.png", "sent.png", "map-after.png"}) {
        auto bytes = Engine::ReadFileBytes((dir / (std::string("level30-1280x800-") + shot)).string());
        ASSERT_TRUE(bytes) << shot;
        EXPECT_TRUE(Engine::DecodePng(*bytes)) << shot;
    }
    auto clip = Engine::AudioClip::TryLoadFile((dir / "run.wav").string());
    ASSERT_TRUE(clip) << "no recording";
    const std::vector<float> mono = E2E::Mono(clip.clip->samples());
    std::string heard; // the levels the receiver hears, in order
    for (const Receiver::LevelSignal& s : Receiver::DecodeLevelSignals(mono))
        heard += (heard.empty() ? "" : " ") + std::to_string(s.level);
    EXPECT_EQ(heard, "30") << "the last level's signal, \"*30#\", heard once";
    EXPECT_EQ(Receiver::KeysOf(Receiver::ReadTones(mono)), "*30#");
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, RoughPlaythrough,
                         ::testing::Values(Screen{"landscape", "1280x800", 1280, 800},
                                           Screen{"portrait", "800x1280", 800, 1280}),
                         [](const ::testing::TestParamInfo<Screen>& p) { return std::string(p.param.name); });

} // namespace
