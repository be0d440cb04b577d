/*
 * Drives headless hosts through start, frames, quit and teardown, and checks what they leave on
 * disk, in the log and on stderr. Each host gets a scratch folder for its data, and the settings
 * tests reopen settings.sqlite3 there once the host or its process is gone, so they read what
 * reached the disk and not what was in memory. Work gets into a run through runtime hooks and a
 * component that writes a setting in a chosen frame. The option parser is tested by itself,
 * without a host.
 */
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/host/host.h"
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Engine;

namespace {

// The process id keeps test processes that run side by side out of each other's folders. Leftovers
// of an earlier process with the same id go first, since an old settings file would change the
// results.
std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("orvale-host-test-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

HostOptions Headless(const std::filesystem::path& dataDir) {
    HostOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.assetDir = ORVALE_ASSET_DIR;
    return o;
}

TEST(HostOptionsTest, CommandLines) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* errorFragment;
    };
    // The step rows pin the range from outside: 0 and 2 are refused, while 0.02 in the first row
    // passes. A refused line must also name the option at fault in its error.
    const Case cases[] = {
        {{"--headless", "--frames", "10", "--step", "0.02", "--data-dir", "d"}, true, ""},
        {{"--frames"}, false, "--frames"},
        {{"--frames", "-3"}, false, "--frames"},
        {{"--frames", "ten"}, false, "--frames"},
        {{"--step", "0"}, false, "--step"},
        {{"--step", "2"}, false, "--step"},
        {{"--size", "640x480"}, true, ""},
        {{"--startup-trace", "--headless"}, true, ""},
        {{"--size", "640"}, false, "--size"},
        {{"--bogus"}, false, "unknown option"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"orvale-play"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string error;
        auto o = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), error);
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(o.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
        }
    }
    const char* argv[] = {"orvale-play", "--headless", "--frames", "10",
                          "--step",      "0.02",       "--size",   "640x480"};
    std::string error;
    auto o = ParseHostOptions(8, argv, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 10);
    EXPECT_DOUBLE_EQ(o->step, 0.02);
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(o->height, 480);
}

// A component that writes a setting in its third frame.
class Writer : public Component {
public:
    int frames = 0;

protected:
    void EveryFrame() override {
        if (++frames == 3)
            SettingsStore::Current().SetInt("Writer.frames", 3);
    }
};

TEST(HostTest, AFrameThatChangedSettingsCommitsThemBeforeTheProcessCanDie) {
    auto dir = FreshDir("kill");
    // The host has to die by SIGKILL, so it lives in a child process. The folder was made before
    // the fork, so both processes know the same path.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetEchoToStderr(false);
        Host host(Headless(dir));
        host.Start();
        SceneObject::Create("writer")->AddComponent<Writer>();
        // Killed right after the end of the frame that wrote the value: no quit, no destructor.
        host.runtime().AddHook(FramePhase::EndOfFrame, [&] {
            // The writer sets its value in frame 3, and this hook kills the process at the end of
            // that same frame. The parent finds the value only if it was committed by then.
            if (host.runtime().frameCount() == 3)
                kill(getpid(), SIGKILL);
        });
        host.RunFrames(10);
        // Reached only if the kill never came. The normal exit then fails WIFSIGNALED in the
        // parent, and _exit keeps the child from running the exit handlers it inherited from the
        // test program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    auto store = SettingsStore::Open(dir / "settings.sqlite3");
    EXPECT_EQ(store->GetInt("Writer.frames", -1), 3);
    std::filesystem::remove_all(dir);
}

TEST(HostTest, ADamagedSettingsFileIsMovedAsideAndTheAppGoesOn) {
    auto dir = FreshDir("damaged");
    {
        std::ofstream f(dir / "settings.sqlite3", std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here";
    }
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    {
        // The inner scope destroys the host before the folder is searched and the store is opened
        // again.
        Host host(Headless(dir));
        ASSERT_TRUE(host.Start());
        host.settings().SetInt("after", 1);
        host.RunFrames(2);
    }
    EXPECT_GE(Log::CountContaining(LogLevel::Error, "settings.sqlite3"), 1);
    bool keptAside = false;
    // Only the file name is searched, because the folder's own name contains "damaged" too and a
    // search of the whole path would match each entry.
    for (auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find("damaged") != std::string::npos) {
            std::ifstream f(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(f)), {});
            keptAside = bytes.find("not a database") != std::string::npos;
        }
    EXPECT_TRUE(keptAside);
    EXPECT_EQ(SettingsStore::Open(dir / "settings.sqlite3")->GetInt("after", 0), 1);
    std::filesystem::remove_all(dir);
}

TEST(HostTest, QuitEndsTheHeadlessLoopAndFlushes) {
    auto dir = FreshDir("quit");
    {
        Host host(Headless(dir));
        ASSERT_TRUE(host.Start());
        // Quitting in the Input phase of frame 5 still leaves the count at 5, so no sixth frame
        // begins. The string is set just before, which leaves its saving to the way out.
        host.runtime().AddHook(FramePhase::Input, [&] {
            if (host.runtime().frameCount() == 5) {
                host.settings().SetString("last", "five");
                host.runtime().Quit();
            }
        });
        EXPECT_EQ(host.Run(), 0);
        EXPECT_EQ(host.runtime().frameCount(), 5u);
    }
    EXPECT_EQ(SettingsStore::Open(dir / "settings.sqlite3")->GetString("last"), "five");
    std::filesystem::remove_all(dir);
}

TEST(HostTest, AStartSceneThatCannotBeLoadedFailsTheStart) {
    auto dir = FreshDir("noscene");
    Log::SetEchoToStderr(false);
    HostOptions o = Headless(dir);
    o.startScene = "NoSuchScene";
    Host host(o);
    EXPECT_FALSE(host.Start());
    std::filesystem::remove_all(dir);
}

// --startup-trace writes each step with its time, in order, and only when asked.
TEST(HostTest, TheStartupTraceNamesEachStepInOrderOnlyWhenAsked) {
    auto dir = FreshDir("trace");
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        HostOptions o = Headless(dir);
        o.startupTrace = asked;
        o.frames = 1;
        ::testing::internal::CaptureStderr();
        {
            // The host must be destroyed before the captured text is taken, or the teardown steps
            // would be missing from it.
            Host host(o);
            EXPECT_EQ(host.Run(), 0);
        }
        const std::string trace = ::testing::internal::GetCapturedStderr();
        if (!asked) {
            EXPECT_EQ(trace.find("startup-trace:"), std::string::npos) << trace;
            continue;
        }
        size_t at = 0;
        for (const char* step : {"start", "settings store opened", "platform services started",
                                 "start-up steps done", "teardown begins", "teardown done"}) {
            // Searching on from the last match enforces the order. The leading " ms " and the
            // closing newline keep "start" from matching "start-up steps done".
            const size_t found = trace.find(std::string(" ms ") + step + "\n", at);
            EXPECT_NE(found, std::string::npos) << step << " in\n" << trace;
            if (found != std::string::npos)
                at = found;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
