/*
 * Tests run scripts from their text to their effect on a running app. The parser tests feed in
 * good and faulty text and check the commands or the messages that come back. The run tests write
 * a script into a scratch folder, start a headless host on it and let a component in the scene
 * note the touches, keys and focus changes it sees with their frame numbers; since the clock is
 * simulated, those numbers can be compared exactly. The last tests cover how a host and a script
 * deal with test doubles that are already installed or absent.
 */
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/gestures/selectable.h"
#include "engine/host/host.h"
#include "engine/host/host_services.h"
#include "engine/host/script.h"
#include "engine/input/collider_box.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace Engine;

namespace {

// Owns its folder: emptied on construction, deleted on destruction. As a fixture member it
// outlives the hosts that are local to a test body, so they are gone before their data folder is.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("orvale-script-test-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path Write(const std::string& file, const std::string& text) const {
        // The unnamed stream closes at the end of this statement, so the text is complete on disk
        // before the path is handed out.
        std::ofstream(path / file, std::ios::binary) << text;
        return path / file;
    }
};

TEST(ScriptParseTest, FaultyLinesAreNamedByFileAndLine) {
    struct Case {
        const char* script;
        int line;             // the line named in the message
        const char* fragment; // what the message says
    };
    const Case cases[] = {
        {"jump 1 2", 1, "unknown command \"jump\""},
        {"Wait 1", 1, "unknown command \"Wait\""},
        {"wait", 1, "wait takes SECONDS"},
        {"wait -1", 1, "from 0"},
        {"wait soon", 1, "\"soon\" is not a number"},
        {"frames 2.5", 1, "whole number"},
        {"frames", 1, "frames takes N"},
        {"press 10", 1, "press takes X Y [ID]"},
        {"press 10 20 1 2", 1, "press takes X Y [ID]"},
        {"press 10 20 -1", 1, "finger id"},
        {"press nan 20", 1, "not a number"},
        {"press 1e999 20", 1, "not a number"},
        {"press 1 2#3", 1, "\"2#3\" is not a number"},
        {"drag 0 0 10 10", 1, "drag takes X1 Y1 X2 Y2 SECONDS [ID]"},
        {"drag 0 0 10 10 -2", 1, "seconds from 0"},
        {"drag 0 0 10 10 1e10", 1, "drag takes seconds from 0 to 86400"},
        {"wait 1e30", 1, "wait takes seconds from 0 to 86400"},
        {"wait 1e10", 1, "wait takes seconds from 0 to 86400"},
        {"twist", 1, "twist takes DEGREES"},
        {"press 0 0\ntwist 1e30", 2, "twist takes degrees from -3600 to 3600"},
        {"press 0 0\ntwist -3601", 2, "twist takes degrees from -3600 to 3600"},
        {"twist nan", 1, "not a number"},
        {"key", 1, "key takes a key name"},
        {"key F13", 1, "unknown key \"F13\""},
        {"back now", 1, "back takes no arguments"},
        {"quit 1", 1, "quit takes no arguments"},
        {"screenshot", 1, "screenshot takes FILE"},
        {"screenshot a.png b.png", 1, "screenshot takes FILE"},
        {"expect-log", 1, "expect-log takes the text"},
        {"headset maybe", 1, "headset takes on or off"},
        {"volume loud", 1, "volume takes a whole number"},
        {"volume -3", 1, "volume takes a whole number"},
        {"permission later", 1, "grant, refuse or ask"},
        {"focus away", 1, "focus takes gained or lost"},
        {"language Klingon", 1, "unknown language \"Klingon\""},
        {"resolution 0 600", 1, "above 0"},
        {"resolution 800.5 600", 1, "above 0"},
        {"resolution 800", 1, "resolution takes W H"},
        {"safe-area 0 0 -1 10", 1, "width and height from 0"},
        {"orientation sideways", 1, "unknown orientation \"sideways\""},
        {"orientation", 1, "orientation takes portrait"},
        {"mobile maybe", 1, "mobile takes on or off"},
        {"move 1 1", 1, "finger 0 is not down"},
        {"release 1 1 2", 1, "finger 2 is not down"},
        {"twist 90", 1, "press a finger first"},
        {"press 1 1\npress 2 2", 2, "finger 0 is already down"},
        {"press 1 1 3\ndrag 0 0 1 1 1 3", 2, "finger 3 is already down"},
        {"press 0 0\nrelease 0 0\nrelease 0 0", 3, "finger 0 is not down"},
        {"press 0 0\nrelease 0 0\ntwist 45", 3, "press a finger first"},
        {"# a comment\n\n   wait 1\r\n\tbogus", 4, "unknown command \"bogus\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptParseResult r = ParseScript(c.script, "level.script");
        ASSERT_FALSE(r);
        EXPECT_NE(r.error.find("level.script:" + std::to_string(c.line) + ": "), std::string::npos)
            << r.error;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
}

TEST(ScriptParseTest, EveryFaultyLineIsReportedNotOnlyTheFirst) {
    ScriptParseResult r = ParseScript("wait 1\nbogus\nwait x\nframes 3", "s");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find("s:2: "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("s:3: "), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("s:1: "), std::string::npos) << r.error;
}

// The order of the lines matters, as a finger must be pressed before it is moved, twisted or
// released. Commands after quit are still parsed, so the later ones can follow it here.
TEST(ScriptParseTest, AGoodScriptReadsEveryCommand) {
    const char* text = R"(# every command once
wait 0.5          # half a second
frames 3
press 10 20
move 15 25.5
twist -45
release 15 25.5
press 1 1 2
release 1 1 2
drag 0 0 100 50 0.25 1
key escape
key 7
back
screenshot out/shot.png
expect-log Level 3 # is not a comment here
quit
headset on
volume 7
permission refuse
focus lost
language Italian
resolution 1024 768
safe-area 0 48 1024 720
)";
    ScriptParseResult r = ParseScript(text, "all.script");
    ASSERT_TRUE(r) << r.error;
    const auto& cmds = r.script->commands;
    ASSERT_EQ(cmds.size(), 22u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(cmds[0].kind, K::Wait);
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_FLOAT_EQ(cmds[0].numbers[0], 0.5f);
    EXPECT_EQ(cmds[3].numbers, (std::vector<float>{15, 25.5f}));
    EXPECT_FLOAT_EQ(cmds[4].numbers[0], -45);
    // The optional last argument, the finger id, goes into count and not into numbers. So the drag
    // has five numbers, two points and the seconds, with finger 1 kept apart; volume uses count
    // for its level.
    EXPECT_EQ(cmds[6].count, 2);
    EXPECT_EQ(cmds[8].count, 1);
    EXPECT_EQ(cmds[8].numbers, (std::vector<float>{0, 0, 100, 50, 0.25f}));
    EXPECT_EQ(cmds[9].key, KeyCode::Escape);
    EXPECT_EQ(cmds[10].key, KeyCode::Alpha7);
    EXPECT_EQ(cmds[12].text, "out/shot.png");
    // For expect-log the rest of the line is taken as it stands, # included, whereas the wait line
    // above loses its trailing comment.
    EXPECT_EQ(cmds[13].text, "Level 3 # is not a comment here");
    EXPECT_TRUE(cmds[15].flag);
    EXPECT_EQ(cmds[16].count, 7);
    EXPECT_EQ(cmds[17].answer, PermissionAnswer::Refuse);
    EXPECT_FALSE(cmds[18].flag);
    EXPECT_EQ(cmds[19].language, SystemLanguage::Italian);
    EXPECT_EQ(cmds[21].numbers, (std::vector<float>{0, 48, 1024, 720}));
}

TEST(ScriptParseTest, AFileThatCannotBeReadIsAFault) {
    ScriptParseResult r = LoadScript("/nonexistent/orvale/run.script");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find("run.script"), std::string::npos);
}

// Records what a headless run did, frame by frame.
class Witness : public Component {
public:
    std::vector<std::string> journal;
    int frames = 0;
    bool requestPermission = false;

protected:
    void EveryFrame() override {
        // Counted before anything is noted, so entries start at 1. StartHost adds the witness
        // before the first frame, which makes this number agree with the runtime's frameCount.
        ++frames;
        auto note = [&](const std::string& what) { journal.push_back(std::to_string(frames) + " " + what); };
        for (const Touch& t : Input::touches()) {
            if (t.phase == TouchPhase::Began)
                note("began " + std::to_string(t.fingerId));
            if (t.phase == TouchPhase::Ended)
                note("ended " + std::to_string(t.fingerId));
        }
        for (KeyCode k : {KeyCode::Escape, KeyCode::Space}) {
            if (Input::GetKeyDown(k))
                note(std::string(KeyName(k)) + " down");
            if (Input::GetKeyUp(k))
                note(std::string(KeyName(k)) + " up");
        }
        // ExpectLogFailsTheRunWhenTheTextWasNotLogged searches for the start of this text, so the
        // two must change together.
        if (frames == 3)
            Log::Info("witness: the third frame");
        if (requestPermission && frames == 1)
            Platform::Permissions().RequestPermission(kWriteExternalStoragePermission);
    }
    void OnFocusChanged(bool hasFocus) override {
        // Focus can change between frames, and the entry then carries the number of the last frame
        // that ran: "3 focus" may mean after frame 3 and before frame 4.
        journal.push_back(std::to_string(frames) + (hasFocus ? " focus" : " blur"));
    }
};

class ScriptRunTest : public ::testing::Test {
public:
    ScriptRunTest() : dir("run") { Log::SetEchoToStderr(false); }

    // A headless host running `script`, started, with a witness in the scene.
    std::unique_ptr<Host> StartHost(const std::string& script,
                                    std::vector<std::pair<std::string, std::string>> extra = {}) {
        // The size is fixed because script positions count down from the top while the app's count
        // up from the bottom: with 600 rows, y 500 in a script is y 100 in the app.
        HostOptions o;
        o.headless = true;
        o.dataDir = dir.path;
        o.assetDir = ORVALE_ASSET_DIR;
        o.width = 800;
        o.height = 600;
        o.extra = std::move(extra);
        o.extra.emplace_back("--script", dir.Write("run.script", script).string());
        auto host = std::make_unique<Host>(o);
        // A null result lets the caller's ASSERT_TRUE stop the test before it touches the witness,
        // which would still be null or belong to an earlier host.
        if (!host->Start())
            return nullptr;
        witness = SceneObject::Create("witness")->AddComponent<Witness>();
        return host;
    }

    ScratchDir dir;
    Witness* witness = nullptr;
};

TEST_F(ScriptRunTest, AScriptThatDragsAndTwistsAPieceAndSetsTheDeviceRunsOnTheSimulatedClock) {
    auto host = StartHost(R"(headset on
volume 7
drag 110 500 310 400 0.5    # press, 30 moves, release; y counts down from the top
wait 1
press 300 400
twist 90                    # down, 30 turns, up
release 300 400
language Italian
resolution 1024 768
safe-area 10 48 1000 700    # its top edge, 48 from the top
orientation landscape-right
mobile on
)",
                          {{"--record-audio", (dir.path / "mix.wav").string()}});
    ASSERT_TRUE(host);
    SceneObject* piece = SceneObject::Create("piece");
    // The box covers 70 to 130 on both axes, so the drag's press at 110, 100 in app coordinates
    // lands on it, 10 to the right of its centre. The release at 310, 200 therefore leaves the
    // piece at 300, 200, where the second press finds it.
    piece->transform.localPosition = {100, 100, 0};
    piece->AddComponent<ColliderBox>()->size = {60, 60};
    piece->AddComponent<Selectable>();
    ASSERT_NE(host->services()->testPlatform(), nullptr);
    EXPECT_EQ(Platform::Display().GetResolution(), (Vec2i{800, 600})) << "the screen is --size";

    EXPECT_EQ(host->Run(), 0);
    // At 60 frames a second the drag presses in frame 1, moves in 2 to 31 and releases in 32. The
    // wait fills 33 to 92 and the press is 93. The twist puts a second finger down in 94, turns it
    // in 95 to 124 and lifts it in 125, which leaves 126 for the last release. The device lines
    // use no frames.
    EXPECT_EQ(witness->journal, (std::vector<std::string>{"1 began 0", "32 ended 0", "93 began 0",
                                                          "94 began 1", "125 ended 1", "126 ended 0"}));
    EXPECT_EQ(host->runtime().frameCount(), 126u);
    EXPECT_NEAR(host->runtime().realTime(), 126.0 / 60.0, 1e-9);
    Vec3 at = piece->transform.position();
    EXPECT_NEAR(at.x, 300, 1e-3f) << "the piece kept its grab offset of −10";
    EXPECT_NEAR(at.y, 200, 1e-3f);
    EXPECT_NEAR(piece->transform.eulerAngles().z, 90, 0.05f);
    EXPECT_TRUE(Platform::Headset().IsHeadsetPlugged());
    EXPECT_EQ(Platform::MediaVolume().GetStreamVolume(kMusicStream).value(), 7);
    EXPECT_EQ(Platform::Language().GetSystemLanguage(), SystemLanguage::Italian);
    EXPECT_EQ(Platform::Display().GetResolution(), (Vec2i{1024, 768}));
    // The script gives the top edge and the display reports the bottom one: 768 - 48 - 700 = 20.
    // This uses the height set by the resolution line before it, not the starting 600.
    EXPECT_EQ(Platform::Display().GetSafeArea(), (Rect{10, 20, 1000, 700}));
    EXPECT_EQ(Platform::Display().GetOrientation(), ScreenOrientation::LandscapeRight);
    EXPECT_TRUE(Platform::AppInfo().IsMobilePlatform());
    // Destroyed by hand so that the checks below see the state after teardown. A plain WAV header
    // is 44 bytes long, so a bigger file also holds sound.
    host.reset();
    EXPECT_FALSE(dynamic_cast<TestHeadset*>(&Platform::Headset())) << "the doubles went with the host";
    EXPECT_GT(std::filesystem::file_size(dir.path / "mix.wav"), 44u) << "--record-audio wrote the mix";
}

TEST_F(ScriptRunTest, KeysAreDownForOneFrameAndUpTheNext) {
    auto host = StartHost("key space\nframes 1\n");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Run(), 0);
    EXPECT_EQ(witness->journal, (std::vector<std::string>{"1 Space down", "2 Space up"}));
}

TEST_F(ScriptRunTest, TheBackKeyLeavesTheAppOrArrivesAsEscape) {
    {
        // This run leaves the back button's setting alone, so the key quits after frame 2. The
        // scope ends this host before the next one starts in the same folder.
        auto host = StartHost("frames 2\nback\nframes 50\n");
        ASSERT_TRUE(host);
        EXPECT_EQ(host->Run(), 0);
        EXPECT_EQ(host->runtime().frameCount(), 2u) << "the back key left the app; nothing after it ran";
        EXPECT_TRUE(host->runtime().quitRequested());
    }
    auto host = StartHost("frames 2\nback\nframes 5\n");
    ASSERT_TRUE(host);
    Input::SetBackButtonLeavesApp(false);
    EXPECT_EQ(host->Run(), 0);
    // Two frames, then two for the back key, one down and one up, then five more.
    EXPECT_EQ(host->runtime().frameCount(), 9u);
    EXPECT_EQ(witness->journal, (std::vector<std::string>{"3 Escape down", "4 Escape up"}));
}

TEST_F(ScriptRunTest, ExpectLogFailsTheRunWhenTheTextWasNotLogged) {
    auto host = StartHost("frames 5\nexpect-log witness: the third\nexpect-log never said\nframes 100\n");
    ASSERT_TRUE(host);
    Log::ClearCapture();
    EXPECT_EQ(host->Run(), 1);
    EXPECT_EQ(host->runtime().frameCount(), 5u) << "the run stops at the failing line";
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "run.script:3: expect-log"), 1);
}

TEST_F(ScriptRunTest, ScreenshotsGoThroughTheRenderersHook) {
    auto host = StartHost("frames 3\nscreenshot first.png\nframes 2\nscreenshot second.png\n");
    ASSERT_TRUE(host);
    std::vector<std::string> shots;
    host->SetScreenshotter([&](const std::filesystem::path& file) {
        // The frame numbers show that a screenshot takes no frame of its own: the second comes at
        // 3 + 2 = 5.
        shots.push_back(file.string() + " @" + std::to_string(host->runtime().frameCount()));
        return true;
    });
    EXPECT_EQ(host->Run(), 0);
    EXPECT_EQ(shots, (std::vector<std::string>{"first.png @3", "second.png @5"}));

    auto bare = StartHost("frames 1\nscreenshot shot.png\nframes 9\n");
    ASSERT_TRUE(bare);
    Log::ClearCapture();
    EXPECT_EQ(bare->Run(), 1) << "without a renderer a screenshot fails the run";
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "run.script:2: screenshot"), 1);
}

TEST_F(ScriptRunTest, PermissionAnswersAndFocusLinesReachTheComponentsAsFocusChanges) {
    auto host = StartHost(
        "permission ask\nframes 3\npermission grant\nframes 2\nfocus lost\nframes 1\nfocus gained\n");
    ASSERT_TRUE(host);
    // Must be set before Run, because the witness makes its request in frame 1. The "ask" line
    // leaves that request open until the "grant" line answers it.
    witness->requestPermission = true;
    EXPECT_EQ(host->Run(), 0);
    EXPECT_TRUE(Platform::Permissions().HasPermission(kWriteExternalStoragePermission));
    // The dialog is answered between frames 3 and 4; the answer arrives as a blur and a focus.
    EXPECT_EQ(witness->journal, (std::vector<std::string>{"3 blur", "3 focus", "5 blur", "6 focus"}));
    EXPECT_TRUE(host->runtime().hasFocus());
}

TEST_F(ScriptRunTest, AFrameLimitEndsALongScript) {
    HostOptions o;
    o.headless = true;
    o.dataDir = dir.path;
    o.frames = 10;
    o.extra = {{"--script", dir.Write("long.script", "wait 60\n").string()}};
    Host host(o);
    // The wait asks for 60 seconds, 3600 frames at the default step, but the limit of 10 ends the
    // run first. That counts as success, not as a failed script.
    EXPECT_EQ(host.Run(), 0);
    EXPECT_EQ(host.runtime().frameCount(), 10u);
}

TEST_F(ScriptRunTest, AWaitOfMoreFramesThanARunCanCountFailsWithItsLine) {
    // A day is a valid wait, but at a step of a nanosecond it is more frames than an int holds.
    HostOptions o;
    o.headless = true;
    o.dataDir = dir.path;
    o.step = 1e-9;
    // A day divided by 1e-9 is 8.64e13 frames, against an int's limit of about 2.1e9. The line
    // parses, and the frame ahead of it still runs, which shows that the count is checked only
    // when the command is reached.
    for (const char* script : {"frames 1\nwait 86400\n", "frames 1\ndrag 0 0 1 1 86400\n"}) {
        SCOPED_TRACE(script);
        o.extra = {{"--script", dir.Write("long.script", script).string()}};
        Log::ClearCapture();
        Host host(o);
        EXPECT_EQ(host.Run(), 1);
        EXPECT_EQ(host.runtime().frameCount(), 1u);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "long.script:2: "), 1);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "more frames than a run can count"), 1);
    }
}

TEST_F(ScriptRunTest, AFaultyOrMisplacedScriptStopsTheStartBeforeAnythingRuns) {
    struct Case {
        const char* what;
        bool headless;
        const char* file; // null: a file that does not exist
        const char* fragment;
        // The null default lets the rows that need no path leave it out.
        const char* path = nullptr; // read this path instead of a file of the text above
    };
    const Case cases[] = {
        {"a faulty line", true, "frames 1\nfly away\n", "bad.script:2: unknown command"},
        {"no such file", true, nullptr, "cannot be read"},
        {"a desktop run", false, "frames 1\n", "--headless"},
        {"a folder is no script", true, nullptr, "cannot be read: it is a folder, not a file", "."},
        {"an endless device is no script", true, nullptr, "cannot be read: it is a device, not a file",
         "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostOptions o;
        o.headless = c.headless;
        o.dataDir = dir.path;
        // A scene is named so that the check on loadedScenes means something: the script has to be
        // refused before this scene is opened.
        o.startScene = "Start";
        o.assetDir = ORVALE_ASSET_DIR;
        // A path of "." stands for the scratch folder and another path is used as given. Without a
        // path, the row's text is written to a file, or a name that is never written stands in for
        // the absent file.
        auto file = c.path   ? (std::string_view(c.path) == "." ? dir.path : std::filesystem::path(c.path))
                    : c.file ? dir.Write("bad.script", c.file)
                             : dir.path / "missing.script";
        o.extra = {{"--script", file.string()}};
        Log::ClearCapture();
        Host host(o);
        // Run is called without Start, so a refused script has to show up in Run's own result.
        EXPECT_EQ(host.Run(), 1);
        EXPECT_EQ(host.runtime().frameCount(), 0u);
        EXPECT_EQ(host.runtime().loadedScenes().size(), 0u) << "the start scene never opened";
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.fragment), 1);
    }
}

TEST(ScriptHostOptionsTest, TheHostTakesTheScriptAndRecordingOptions) {
    const char* argv[] = {"orvale-play", "--headless", "--script", "a.script", "--record-audio", "mix.wav"};
    std::string error;
    auto o = ParseHostOptions(6, argv, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Extra("--script"), "a.script");
    EXPECT_EQ(o->Extra("--record-audio"), "mix.wav");
    // An option at the end of the line with no value after it is an error, not an empty value.
    const char* missing[] = {"orvale-play", "--script"};
    EXPECT_FALSE(ParseHostOptions(2, missing, error));
}

TEST(ScriptHostTest, AHeadlessHostKeepsTheDoublesATestInstalled) {
    Log::SetEchoToStderr(false);
    // Must exist before the host, which then makes no doubles of its own: testPlatform() is null
    // here, while a host started without any installed has one.
    TestPlatform mine;
    mine.headset.SetPlugged(true);
    HostOptions o;
    o.headless = true;
    o.dataDir =
        std::filesystem::temp_directory_path() / ("orvale-script-test-own-" + std::to_string(getpid()));
    {
        Host host(o);
        ASSERT_TRUE(host.Start());
        EXPECT_EQ(host.services()->testPlatform(), nullptr);
        EXPECT_TRUE(Platform::Headset().IsHeadsetPlugged());
    }
    // Comparing addresses shows that the host's teardown left these very doubles in place.
    EXPECT_EQ(&Platform::Headset(), &mine.headset);
    std::filesystem::remove_all(o.dataDir);
}

TEST(ScriptDeviceTest, DeviceLinesFailOnRealDevices) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    // Nothing reads this object; it is here for its constructor and destructor. Declared before
    // SetCurrent, it is destroyed only after the checks below have run.
    TestPlatform restoreAfterwards;
    Platform::SetCurrent(PlatformServices{});
    // The parser knows nothing of the devices, so the line is accepted here and fails only when
    // RunScript reaches it.
    ScriptParseResult r = ParseScript("headset on\n", "real.script");
    ASSERT_TRUE(r) << r.error;
    ScriptTarget target;
    target.runFrame = [] { return true; };
    EXPECT_FALSE(RunScript(*r.script, target));
    EXPECT_EQ(
        Log::CountContaining(LogLevel::Error, "real.script:1: headset can only be set on the test doubles"),
        1);
}

} // namespace
