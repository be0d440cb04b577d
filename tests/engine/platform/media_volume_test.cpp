/*
 * Checks how the output volume is read from the sound tools, in three layers: the parsers on
 * literal tool output, DesktopMediaVolume running scripted tools, and the settable double. The
 * parsers return the figure as printed, or nullopt when they find none; the service then combines
 * mute and volume and caps the result at 100. In the fixture a tool exists for the service only
 * after a test has written its script, so "missing", "failing" and "working" are set up by what a
 * test calls first. The failure tests also count captured log lines, which SetUp clears before
 * each of them.
 */
#include "engine/platform/media_volume.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "test_support.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using PlatformTest::ScopedEnvironment;
using PlatformTest::ScratchFolder;
using PlatformTest::WriteScript;

// The balance line is part of the sample because it also carries a number, which must not be taken
// for a volume. Both the parser test and the service tests read this text as 50.
constexpr const char* kPactlStereo50 =
    "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: 32768 /  50% / -18.06 dB\n"
    "        balance 0.00\n";

// The parser does not clamp: 150% stays 150 here, and the cap is applied later by
// DesktopMediaVolume. A nullopt means that no volume was found, which callers must be able to tell
// from a real 0%.
TEST(MediaVolumeParsing, PactlVolumeIsTheLoudestChannel) {
    struct Case {
        const char* output;
        std::optional<int> expected;
    };
    // With 40% on the left and 65% on the right the answer is 65, neither the first figure nor an
    // average. The row with 99999999999% does not fit a 32-bit int and has to end as nullopt, not
    // as a wrapped number.
    const Case cases[] = {
        {kPactlStereo50, 50},
        {"Volume: front-left: 26214 /  40% / -23.88 dB,   front-right: 42598 /  65% / -11.23 dB\n", 65},
        {"Volume: mono: 65536 / 100% / 0.00 dB\n        balance 0.00\n", 100},
        {"Volume: front-left: 98304 / 150% / 10.57 dB,   front-right: 98304 / 150% / 10.57 dB\n", 150},
        {"Volume: front-left: 0 /   0% / -inf dB,   front-right: 0 /   0% / -inf dB\n", 0},
        {"Base Volume: 65536 / 100% / 0.00 dB\n", std::nullopt}, // not the sink's volume
        {"Volume: front-left: 99999999999 / 99999999999% / x\n", std::nullopt},
        {"Failure: No such entity\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePactlSinkVolume(c.output), c.expected) << c.output;
}

// The result has three states, so a reply that is neither yes nor no cannot pass for "not muted".
// The row without a newline shows that the line end is not required.
TEST(MediaVolumeParsing, PactlMuteIsYesOrNo) {
    struct Case {
        const char* output;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"Mute: yes\n", true},
        {"Mute: no\n", false},
        {"Mute: no", false},
        {"Mute: maybe\n", std::nullopt},
        {"Connection failure: Connection refused\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePactlSinkMute(c.output), c.expected) << c.output;
}

// A channel that is switched off counts as 0 before the loudest is chosen. That is why 100% off
// beside 20% on gives 20, and why two channels that are off give 0 and not nullopt: the lines were
// readable, there is just nothing to hear.
TEST(MediaVolumeParsing, AmixerVolumeIsTheLoudestPlayingChannel) {
    struct Case {
        const char* what;
        const char* output;
        std::optional<int> expected;
    };
    // The full listings include lines that look like channels but hold no level, such as "Limits:
    // Playback 0 - 65536" and an empty "Mono:". Capture levels are ignored even at 100%, since
    // they say nothing about output.
    const Case cases[] = {
        {"stereo, both on",
         "Simple mixer control 'Master',0\n"
         "  Capabilities: pvolume pswitch pswitch-joined\n"
         "  Playback channels: Front Left - Front Right\n"
         "  Limits: Playback 0 - 65536\n"
         "  Mono:\n"
         "  Front Left: Playback 39321 [60%] [on]\n"
         "  Front Right: Playback 45875 [70%] [on]\n",
         70},
        {"mono with decibels",
         "Simple mixer control 'Master',0\n"
         "  Capabilities: pvolume pvolume-joined pswitch pswitch-joined\n"
         "  Playback channels: Mono\n"
         "  Limits: Playback 0 - 87\n"
         "  Mono: Playback 87 [100%] [0.00dB] [on]\n",
         100},
        {"switched off",
         "  Front Left: Playback 65536 [100%] [off]\n"
         "  Front Right: Playback 65536 [100%] [off]\n",
         0},
        {"one channel off",
         "  Front Left: Playback 65536 [100%] [off]\n"
         "  Front Right: Playback 13107 [20%] [on]\n",
         20},
        {"a capture control",
         "Simple mixer control 'Capture',0\n"
         "  Limits: Capture 0 - 65536\n"
         "  Front Left: Capture 65536 [100%] [on]\n",
         std::nullopt},
        {"no channel lines", "  Limits: Playback 0 - 87\n  Playback channels: Mono\n", std::nullopt},
        {"an error", "amixer: Unable to find simple control 'Master',0\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAmixerVolume(c.output), c.expected) << c.what;
}

// Stand-ins for the sound-system tools on a PATH of their own, so the whole reading is exercised
// without a sound server.
struct DesktopVolumeFixture : ::testing::Test {
    // Must stay declared before `path`, which reads its folder. Members are destroyed in reverse,
    // so PATH is put back before the folder is removed.
    ScratchFolder tools;
    // PATH holds this folder alone, so a real pactl or amixer on the machine is never found
    // through it. For the same reason the scripts call /bin/cat and /bin/sleep by their full
    // paths.
    ScopedEnvironment path{"PATH", tools.Path().string()};
    DesktopMediaVolume volume{300ms};

    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    // The tools print files, so that their output is byte for byte what the test gives.
    void Pactl(const std::string& mute, const std::string& sinkVolume, int exitCode = 0) {
        // Each call overwrites both the files and the script, so a test can change the tool's
        // behaviour between two readings. The text is printed even when `exitCode` is not 0, which
        // lets a test pair output with a failure.
        PlatformTest::WriteText(tools.Path() / "mute.txt", mute);
        PlatformTest::WriteText(tools.Path() / "volume.txt", sinkVolume);
        const std::string folder = tools.Path().string();
        // The script answers only the two exact queries and exits with 2 on others, so a change in
        // the arguments the service passes shows up as a failed reading.
        WriteScript(tools.Path() / "pactl", "case \"$1 $2\" in\n"
                                            "  'get-sink-mute @DEFAULT_SINK@') /bin/cat '" +
                                                folder +
                                                "/mute.txt' ;;\n"
                                                "  'get-sink-volume @DEFAULT_SINK@') /bin/cat '" +
                                                folder +
                                                "/volume.txt' ;;\n"
                                                "  *) exit 2 ;;\n"
                                                "esac\nexit " +
                                                std::to_string(exitCode) + "\n");
    }
    void Amixer(const std::string& output) {
        PlatformTest::WriteText(tools.Path() / "amixer.txt", output);
        // Only the first two arguments are checked; further ones would be accepted.
        WriteScript(tools.Path() / "amixer", "[ \"$1 $2\" = 'get Master' ] || exit 2\n/bin/cat '" +
                                                 tools.Path().string() + "/amixer.txt'\n");
    }
};

// Having no tool at all is not an error: the volume reads as full and nothing is logged. A tool
// that is present but fails is treated differently, see AToolThatFailsGivesAnErrorLoggedOnce.
TEST_F(DesktopVolumeFixture, WithoutToolsTheVolumeReadsFull) {
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 100);
    EXPECT_EQ(volume.GetStreamMaxVolume(kMusicStream).value(), 100);
    EXPECT_TRUE(Log::Captured().empty());
}

// Mute wins over the level, so a muted sink at 50% reads 0. A sink boosted to 150% reads 100,
// which keeps the result within GetStreamMaxVolume.
TEST_F(DesktopVolumeFixture, PactlIsAskedForMuteAndVolume) {
    struct Case {
        std::string mute;
        std::string sinkVolume;
        int expected;
    };
    const Case cases[] = {
        {"Mute: no\n", kPactlStereo50, 50},
        {"Mute: yes\n", kPactlStereo50, 0},
        {"Mute: no\n", "Volume: mono: 98304 / 150% / 10.57 dB\n", 100},
        {"Mute: no\n", "Volume: mono: 0 /   0% / -inf dB\n", 0},
    };
    for (const Case& c : cases) {
        // The same `volume` object reads all four cases, so a result kept from an earlier reading
        // would fail the next one.
        Pactl(c.mute, c.sinkVolume);
        auto read = volume.GetStreamVolume(kMusicStream);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, c.expected) << c.mute << c.sinkVolume;
    }
}

TEST_F(DesktopVolumeFixture, AmixerIsAskedWhenPactlIsMissingOrFails) {
    Amixer("  Front Left: Playback 19660 [30%] [on]\n");
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 30);
    // From here on a failing pactl stays in the folder, so this reading and the next both have to
    // get past it to amixer.
    Pactl("Connection failure: Connection refused\n", "", 1);
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 30);
    Amixer("  Mono: Playback 87 [100%] [off]\n");
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 0);
}

// Here pactl fails and there is no amixer to turn to, so the caller gets an error that names the
// command that was run.
TEST_F(DesktopVolumeFixture, AToolThatFailsGivesAnErrorLoggedOnce) {
    Pactl("Connection failure: Connection refused\n", "", 1);
    for (int check = 0; check < 3; ++check) {
        auto read = volume.GetStreamVolume(kMusicStream);
        EXPECT_FALSE(read);
        EXPECT_NE(read.error().find("pactl get-sink-mute"), std::string::npos) << read.error();
    }
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Cannot read the output volume"), 1)
        << "a failure repeated every check is logged once";

    // Now the tool succeeds but its text holds no volume. This is a different failure from the one
    // before, so it gets its own log entry and the count goes from 1 to 2.
    Pactl("Mute: no\n", "Volume: what\n");
    EXPECT_NE(volume.GetStreamVolume(kMusicStream).error().find("no volume"), std::string::npos);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Cannot read the output volume"), 2);

    // Earlier failures must not stick: the next good reading is returned as usual.
    Pactl("Mute: no\n", kPactlStereo50);
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 50);
}

TEST_F(DesktopVolumeFixture, AToolThatHangsIsGivenUp) {
    // With exec the shell is replaced by sleep, so the process that was started is itself the one
    // that hangs.
    WriteScript(tools.Path() / "pactl", "exec /bin/sleep 30\n");
    auto read = volume.GetStreamVolume(kMusicStream);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error().find("no answer"), std::string::npos) << read.error();
}

// There are no tools in the folder, and a known stream would read 100 in that state, so the errors
// come from the stream number alone.
TEST_F(DesktopVolumeFixture, UnknownStreamsAreErrors) {
    for (int stream : {-1, 11, 1000}) {
        EXPECT_FALSE(volume.GetStreamVolume(stream)) << stream;
        EXPECT_FALSE(volume.GetStreamMaxVolume(stream)) << stream;
    }
}

// The double starts at 15 of 15, and level and maximum are set independently. SetFailing affects
// both queries, so callers can be tested against either one failing.
TEST(TestMediaVolumeDouble, ReportsWhatItIsSetAndCanFail) {
    Log::SetEchoToStderr(false);
    TestMediaVolume volume;
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 15);
    EXPECT_EQ(volume.GetStreamMaxVolume(kMusicStream).value(), 15);
    volume.SetVolume(0);
    volume.SetMaxVolume(25);
    EXPECT_EQ(volume.GetStreamVolume(kMusicStream).value(), 0);
    EXPECT_EQ(volume.GetStreamMaxVolume(kMusicStream).value(), 25);
    volume.SetFailing(true);
    EXPECT_FALSE(volume.GetStreamVolume(kMusicStream));
    EXPECT_FALSE(volume.GetStreamMaxVolume(kMusicStream));
}

} // namespace
} // namespace Engine
