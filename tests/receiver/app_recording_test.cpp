// The app's own recording: every shipped level's signal sent through the app's sound manager on the
// `signal` channel with the send screen's companion on `soundFX` (as the send screen plays them) and
// the main theme on `mainTheme` under them all, mixed and recorded by the headless audio system,
// then read back by orvale-receive from the WAV file.

#include "receiver/receive_program.h"
#include "tests/audio/sound_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Priority = SoundEffectsManager::Priority;

class AppRecordingTest : public SoundTesting::SoundTest {};

TEST_F(AppRecordingTest, EveryShippedSignalIsHeardInTheAppsRecordingWithTheThemePlaying) {
    const std::string sounds = std::string(ORVALE_ASSET_DIR) + "/sounds/";
    const auto load = [&](const std::string& name) {
        Engine::AudioClipResult r = Engine::AudioClip::TryLoadFile(sounds + name);
        EXPECT_TRUE(r) << name;
        return r.clip;
    };
    const auto theme = load("main_theme.ogg");
    const auto mask = load("send_mask.wav");
    Manager().Play(theme, Priority::mainTheme, 0);
    Step(30);
    std::vector<double> sent;
    for (int level = 1; level <= 12; ++level) {
        const auto signal = load(std::string("signals/level") + (level < 10 ? "0" : "") + std::to_string(level) + ".wav");
        sent.push_back(static_cast<double>(NextBlock()) / Engine::AudioClip::SampleRate);
        Manager().Play(signal, Priority::signal, 0);
        Manager().Play(mask, Priority::soundFX, 0);
        Step(75); // 1.25 s: the signal, the companion, and a pause
    }
    audio->nullDevice()->StopRecording();

    std::ostringstream out, err;
    ASSERT_EQ(Receiver::ReceiveFile((scratch / "mix.wav").string(), false, out, err), Receiver::ExitOk) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(std::getline(lines, line));
        int heardLevel = 0;
        double at = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "level %d at %lf s", &heardLevel, &at), 2) << line;
        EXPECT_EQ(heardLevel, level);
        EXPECT_NEAR(at, sent[static_cast<size_t>(level - 1)], 0.01);
    }
    EXPECT_FALSE(std::getline(lines, line)) << "nothing else: " << line;
}

} // namespace
