// Special access to the platform module's internals: the helper that runs sound-system tools.
#include "engine/platform/internal/run_command.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>

#include "test_support.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using PlatformInternal::CommandResult;
using PlatformInternal::RunCommand;
using Status = CommandResult::Status;

// printf repeats its format for each remaining argument, so the bars show where every argument
// ended. Through a shell, "*" would turn into file names and either touch would create the marker
// file.
TEST(RunCommand, ArgumentsReachTheProgramUntouchedByAnyShell) {
    PlatformTest::ScratchFolder scratch;
    std::string marker = (scratch.Path() / "pwned").string();
    CommandResult result =
        RunCommand({"printf", "%s|", "a b", "$(touch " + marker + ")", "; touch " + marker, "*"}, 5s);
    ASSERT_EQ(result.status, Status::Exited) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "a b|$(touch " + marker + ")|; touch " + marker + "|*|");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The parent's Italian locale must not reach the tool, because the parsers of its output look for
// English words. cat ends at once only if its input is empty; with inherited input it could wait
// until the limit.
TEST(RunCommand, TheProgramSeesTheCLocaleAndNoInput) {
    PlatformTest::ScopedEnvironment lcAll("LC_ALL", "it_IT.UTF-8");
    CommandResult locale = RunCommand({"sh", "-c", "printf '%s' \"$LC_ALL\""}, 5s);
    EXPECT_EQ(locale.output, "C");
    CommandResult input = RunCommand({"cat"}, 5s);
    EXPECT_EQ(input.status, Status::Exited);
    EXPECT_EQ(input.output, "");
}

TEST(RunCommand, EndingsAreTold) {
    struct Case {
        std::vector<std::string> arguments;
        Status status;
        int exitCode;
    };
    // An exit code is given only with Exited; the other endings carry -1. A program killed by a
    // signal is Failed, not Exited.
    const Case cases[] = {
        {{"sh", "-c", "exit 3"}, Status::Exited, 3},
        {{"sh", "-c", "echo to stderr >&2; exit 0"}, Status::Exited, 0},
        {{"orvale-no-such-program"}, Status::NotFound, -1},
        {{"sh", "-c", "kill -9 $$"}, Status::Failed, -1},
        {{""}, Status::Failed, -1},
    };
    for (const Case& c : cases) {
        CommandResult result = RunCommand(c.arguments, 5s);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << result.error;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_EQ(result.output, "") << "standard error is not collected";
    }
    // Kept out of the table because the loop prints `arguments[0]`, which an empty list does not
    // have.
    EXPECT_EQ(RunCommand({}, 5s).status, Status::Failed);
}

TEST(RunCommand, AProgramPastItsTimeIsKilledWithWhatItStarted) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    // The second case closes its output long before it ends, so end of output must not be taken
    // for end of program. In the third, a child holds the output open as well.
    const Case cases[] = {
        {"silent", {"sleep", "30"}},
        {"closes its output and stays", {"sh", "-c", "exec >&-; sleep 30"}},
        {"leaves a child holding the output", {"sh", "-c", "sleep 30 & wait"}},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        CommandResult result = RunCommand(c.arguments, 150ms);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.status, Status::TimedOut) << c.what;
        // The bound is loose enough for a slow machine yet well below the 30 seconds the programs
        // would sleep if they were not killed.
        EXPECT_LT(took, 10s) << c.what << ": the run must end soon after its time limit";
    }
}

// True once the process is gone or only waits to be reaped (a zombie), checked for up to `limit`.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    // The process is looked at before the clock, so even a limit of zero gives one check.
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        std::string stat = PlatformTest::ReadText("/proc/" + std::to_string(pid) + "/stat");
        // The program name stands in brackets and may itself contain ") ", so the last match is
        // used. In "12 (sh) Z 1" the match is at index 6 and the state letter at 8. An empty text
        // means that the process has no entry any more.
        size_t state = stat.rfind(") ");
        if (stat.empty() || state == std::string::npos || stat[state + 2] == 'Z' || stat[state + 2] == 'X')
            return true;
        ::poll(nullptr, 0, 5);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

TEST(RunCommand, ATimeoutKillsTheProgramsChildrenToo) {
    PlatformTest::ScratchFolder scratch;
    std::string pidFile = (scratch.Path() / "child.pid").string();
    // The shell writes its child's process id to the file before it waits, so the child can still
    // be found after the shell has been killed.
    CommandResult result = RunCommand({"sh", "-c", "sleep 30 & echo $! > '" + pidFile + "'; wait"}, 300ms);
    ASSERT_EQ(result.status, Status::TimedOut);
    std::string pid = PlatformTest::ReadText(pidFile);
    // std::stoi throws on empty text, so the test stops here if the id was never written.
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(EndsWithin(std::stoi(pid), 5s)) << "the program's child outlived the timeout";
}

// yes never stops printing by itself. Passing the limit counts as Failed, but the first 1000 bytes
// are still handed back.
TEST(RunCommand, OutputIsCutAtTheLimit) {
    CommandResult result = RunCommand({"yes"}, 5s, 1000);
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.output.size(), 1000u);
}

} // namespace
} // namespace Engine
