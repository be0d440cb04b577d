// The app itself, headless: level 1 is played with pointer events (every piece dragged and twisted
// into its niche), the send popup is answered, the disc is flicked, and the recording of the run
// holds level 1's signal, the DTMF keys "*01#", as the receiver (receiver/) hears it, also after
// the channel simulator (tools/channel) has carried the recording across a room.

#include "engine/audio/audio_clip.h"
#include "engine/render/image_codec.h"
#include "receiver/level_signal_decoder.h"
#include "tools/channel/channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";
const std::string kScript = std::string(ORVALE_SOURCE_DIR) + "/tests/e2e/tangram_level01.script";

TEST(TangramEndToEnd, ALevelPlayedWithPointerEventsIsSentAndItsSignalIsHeard) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    auto dir = std::filesystem::temp_directory_path() / ("orvale-tangram-e2e-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= '" + kBinary +
                                "' --headless --scene Tangram --data-dir data --script '" + kScript +
                                "' --record-audio run.wav 2>log.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* shot : {"play.png", "popup.png", "tutorial.png", "send.png"}) {
        auto bytes = Engine::ReadFileBytes((dir / shot).string());
        ASSERT_TRUE(bytes) << shot;
        auto picture = Engine::DecodePng(*bytes);
        ASSERT_TRUE(picture) << shot;
        EXPECT_EQ(picture->width(), 1280);
        EXPECT_EQ(picture->height(), 800);
    }
    // Mid-play the piece in hand still stands on the right; the send screen shows the disc with
    // the finished square (orange) on it, low in the middle.
    auto send = Engine::DecodePng(*Engine::ReadFileBytes((dir / "send.png").string()));
    auto middle = send->GetPixel(640, 800 - 205);
    EXPECT_GT(middle.r, 0.9f);
    EXPECT_LT(middle.b, 0.45f);

    auto clip = Engine::AudioClip::TryLoadFile((dir / "run.wav").string());
    ASSERT_TRUE(clip) << "no recording";
    std::vector<float> mono;
    auto samples = clip.clip->samples();
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        mono.push_back(0.5f * (samples[i] + samples[i + 1]));
    EXPECT_EQ(Receiver::KeysOf(Receiver::ReadTones(mono)), "*01#");
    const std::vector<Receiver::LevelSignal> heard = Receiver::DecodeLevelSignals(mono);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].level, 1);

    // The same recording across a living room, with talk 10 dB under the signal and the tablet's
    // clock 1 % fast: still heard once, where it began.
    const Channel::SendSettings room{.seed = 19, .clockError = 0.01, .room = Channel::Room::LivingRoom,
                                     .noise = Channel::Noise::Babble, .snrDb = 10};
    const std::vector<Receiver::LevelSignal> across = Receiver::DecodeLevelSignals(Channel::ApplyChannel(mono, room));
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0].level, 1);
    EXPECT_NEAR(across[0].time, heard[0].time / 1.01, 0.015);
    std::filesystem::remove_all(dir);
}

// `make run` without a display: the demo plays headless through the menu, the map, level 1 and
// the send, leaves its pictures and sound in the folder it names, and exits 0.
TEST(TangramEndToEnd, MakeRunWithoutADisplayPlaysTheDemoAndItsSignalIsHeard) {
    if (!std::filesystem::exists(kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    auto dir = std::filesystem::temp_directory_path() / ("orvale-demo-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY LANG=C LC_ALL= ORVALE_DEMO_DIR='" +
                                dir.string() + "' bash '" + ORVALE_SOURCE_DIR + "/scripts/run' '" + kBinary +
                                "' >'" + dir.string() + ".out' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream said(dir.string() + ".out");
    const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(dir.string()), std::string::npos) << text;
    EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
    for (const char* shot : {"1-menu.png", "2-map.png", "3-level.png", "4-solved.png", "5-send.png",
                             "6-flying.png", "7-after.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / shot)) << shot;
    auto clip = Engine::AudioClip::TryLoadFile((dir / "demo.wav").string());
    ASSERT_TRUE(clip) << "no recording";
    std::vector<float> mono;
    auto samples = clip.clip->samples();
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        mono.push_back(0.5f * (samples[i] + samples[i + 1]));
    const std::vector<Receiver::LevelSignal> heard = Receiver::DecodeLevelSignals(mono);
    ASSERT_EQ(heard.size(), 1u) << "level 1's signal, sent once";
    EXPECT_EQ(heard[0].level, 1);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir.string() + ".out");
}

} // namespace
