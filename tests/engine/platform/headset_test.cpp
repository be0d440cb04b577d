/*
 * Checks how the desktop decides whether a headset is plugged in: from the jacks of the sound
 * cards, and from the active port of the default sound output, which the pactl tool reports as
 * text. Tables cover the functions that judge jack names and port names and that read pactl's
 * listing. The fixture then runs DesktopHeadset against a script named pactl that is found through
 * PATH. A missing tool means no headset and no log line, while a failing one is logged once.
 */
#include "engine/platform/headset.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "test_support.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using PlatformTest::ScopedEnvironment;
using PlatformTest::ScratchFolder;

TEST(HeadsetJacks, OnlyHeadphoneAndHeadsetJacksCount) {
    struct Case {
        const char* name;
        bool headset;
    };
    // A name needs both parts, the word headphone or headset in either letter case and the word
    // Jack; "Phantom" rules it out even then.
    const Case cases[] = {
        {"Headphone Jack", true},
        {"Front Headphone Jack", true},
        {"Headset Mic Jack", true},
        {"Headphone Mic Jack", true},
        {"headphone jack", true},
        {"Speaker Phantom Jack", false},
        {"Headphone Phantom Jack", false}, // phantom jacks always read plugged
        {"Line Out Jack", false},
        {"Mic Jack", false},
        {"HDMI/DP,pcm=3 Jack", false},
        {"Headphone Playback Switch", false}, // a mixer control, not a jack
        {"Headphone", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHeadsetJack(c.name), c.headset) << "'" << c.name << "'";
}

TEST(HeadsetJacks, AHeadsetIsPluggedWhenAnyHeadsetJackSensesAPlug) {
    struct Case {
        const char* what;
        std::vector<JackReading> readings;
        bool plugged;
    };
    // A plug counts only on a jack that is a headset jack: in the "headphones unplugged" row the
    // microphone jack senses a plug and the answer is still false. One matching jack anywhere in
    // the list is enough.
    const Case cases[] = {
        {"no readings", {}, false},
        {"headphones plugged", {{"Line Out Jack", false}, {"Headphone Jack", true}}, true},
        {"headphones unplugged", {{"Headphone Jack", false}, {"Mic Jack", true}}, false},
        {"only a phantom speaker", {{"Speaker Phantom Jack", true}}, false},
        {"only line out", {{"Line Out Jack", true}}, false},
        {"second card's headset", {{"Headphone Jack", false}, {"Headset Mic Jack", true}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyHeadsetPlugged(c.readings), c.plugged) << c.what;
}

// A shortened listing in the form that "pactl list sinks" prints, with two sinks. The first one
// offers a speaker port as well as a headphone port, so only its "Active Port" line tells which is
// in use, and it also carries a device name among its properties that must not be taken for the
// name of the sink.
constexpr const char* kTwoSinks =
    "Sink #47\n"
    "\tState: SUSPENDED\n"
    "\tName: alsa_output.pci-0000_00_1f.3.analog-stereo\n"
    "\tDescription: Built-in Audio Analog Stereo\n"
    "\tDriver: PipeWire\n"
    "\tProperties:\n"
    "\t\tdevice.name = \"alsa_card.pci-0000_00_1f.3\"\n"
    "\tPorts:\n"
    "\t\tanalog-output-speaker: Speakers (type: Speaker, priority: 10000, "
    "availability unknown)\n"
    "\t\tanalog-output-headphones: Headphones (type: Headphones, priority: 9900, "
    "availability group: Legacy 2, available)\n"
    "\tActive Port: analog-output-headphones\n"
    "\tFormats:\n"
    "\t\tpcm\n"
    "\n"
    "Sink #52\n"
    "\tState: RUNNING\n"
    "\tName: bluez_output.00_11_22_33_44_55.1\n"
    "\tDescription: Speaker Box\n"
    "\tPorts:\n"
    "\t\tspeaker-output: Speaker (type: Speaker, priority: 0, available)\n"
    "\tActive Port: speaker-output\n";

TEST(HeadsetPorts, TheActivePortOfTheNamedSinkIsRead) {
    struct Case {
        const char* sink;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"alsa_output.pci-0000_00_1f.3.analog-stereo", "analog-output-headphones"},
        {"bluez_output.00_11_22_33_44_55.1", "speaker-output"},
        {"alsa_card.pci-0000_00_1f.3", std::nullopt}, // a property value, not a sink name
        {"missing", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePactlActivePort(kTwoSinks, c.sink), c.port) << c.sink;
    // An "Active Port" line with nothing after the colon counts as no port, not as a port with an
    // empty name.
    EXPECT_EQ(ParsePactlActivePort("Sink #1\n\tName: a\n\tActive Port: \n", "a"), std::nullopt);
    EXPECT_EQ(ParsePactlActivePort("", "a"), std::nullopt);
}

TEST(HeadsetPorts, HeadphoneAndHeadsetPortsCount) {
    struct Case {
        const char* port;
        bool headset;
    };
    // The word may stand anywhere in the port name and in either letter case, so "[Out]
    // Headphones" counts just like "headphone-output".
    const Case cases[] = {
        {"analog-output-headphones", true}, {"[Out] Headphones", true},       {"headset-output", true},
        {"headphone-output", true},         {"analog-output-speaker", false}, {"[Out] Speaker", false},
        {"hdmi-output-0", false},           {"analog-output-lineout", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHeadsetPort(c.port), c.headset) << c.port;
}

// A stand-in for the sound server's tool, answering with the sinks above.
struct DesktopHeadsetFixture : ::testing::Test {
    ScratchFolder tools;
    // PATH holds nothing but the scratch folder, so a pactl installed on the machine is not found.
    // This is also why the script has to call /bin/cat by its full path.
    ScopedEnvironment path{"PATH", tools.Path().string()};
    DesktopHeadset headset{300ms};

    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        // The sound cards of the machine running the tests come first; a plugged headphone there
        // would decide every case below.
        if (AnyHeadsetPlugged(DesktopHeadset::ReadHeadsetJacks()))
            GTEST_SKIP() << "a headset is plugged into this machine";
    }
    // Writes the script anew on each call, so a test can change the default sink halfway through.
    // The first pattern ends in a space because "$1 $2" keeps the space when there is no second
    // argument. Other arguments end the script with 2 at once; the two known commands print their
    // answer and then end with exitCode, so a failing tool can still have printed something.
    void Pactl(const std::string& defaultSink, int exitCode = 0) {
        PlatformTest::WriteText(tools.Path() / "sinks.txt", kTwoSinks);
        PlatformTest::WriteScript(tools.Path() / "pactl", "case \"$1 $2\" in\n"
                                                          "  'get-default-sink ') echo '" +
                                                              defaultSink +
                                                              "' ;;\n"
                                                              "  'list sinks') /bin/cat '" +
                                                              tools.Path().string() +
                                                              "/sinks.txt' ;;\n"
                                                              "  *) exit 2 ;;\n"
                                                              "esac\nexit " +
                                                              std::to_string(exitCode) + "\n");
    }
};

TEST_F(DesktopHeadsetFixture, TheDefaultOutputsPortDecides) {
    Pactl("alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_TRUE(headset.IsHeadsetPlugged());
    Pactl("bluez_output.00_11_22_33_44_55.1");
    EXPECT_FALSE(headset.IsHeadsetPlugged());
    // A default sink that the listing does not contain has no port to judge, which reads as no
    // headset and, as the empty log below shows, not as an error.
    Pactl("not-listed");
    EXPECT_FALSE(headset.IsHeadsetPlugged());
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(DesktopHeadsetFixture, WithoutTheToolThereIsNoHeadset) {
    // Pactl was not called in this test, so the only folder in PATH holds no tool.
    EXPECT_FALSE(headset.IsHeadsetPlugged());
    EXPECT_TRUE(Log::Captured().empty()) << "a desktop without a sound server is no failure";
}

TEST_F(DesktopHeadsetFixture, AFailingToolReadsAsNoHeadsetAndIsLoggedOnce) {
    // With exit code 1 the tool fails at each of the three checks below, and the single log line
    // shows that a repeated failure is not reported again.
    Pactl("", 1);
    for (int check = 0; check < 3; ++check)
        EXPECT_FALSE(headset.IsHeadsetPlugged());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[Headset]"), 1);
}

TEST(TestHeadsetDouble, IsPluggedAsSet) {
    TestHeadset headset;
    // The double starts out unplugged until a test sets it.
    EXPECT_FALSE(headset.IsHeadsetPlugged());
    headset.SetPlugged(true);
    EXPECT_TRUE(headset.IsHeadsetPlugged());
}

} // namespace
} // namespace Engine
