/*
 * Runs a program without a shell and collects its standard output, within a time and a size limit.
 * RunCommand spawns the child with a pipe, reads until the output ends, then waits for the exit;
 * one deadline covers both phases. A child that overruns either limit is killed with its process
 * group. Outcomes come back as a status with an error text or exit code, and a started child is
 * reaped, or found to be gone, before the result is returned.
 */
#include "engine/platform/internal/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace Engine::PlatformInternal {
namespace {

using Clock = std::chrono::steady_clock;

// The child's environment: ours, with the message language forced to C.
std::vector<std::string> ChildEnvironment() {
    // Existing LC_ALL and LANGUAGE entries are left out rather than followed by a second one,
    // since which duplicate wins is up to the child. LC_ALL overrides LANG and the other LC_
    // variables, so those can stay.
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        if (text.starts_with("LC_ALL=") || text.starts_with("LANGUAGE="))
            continue;
        entries.emplace_back(text);
    }
    entries.emplace_back("LC_ALL=C");
    return entries;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the array is
// used. The null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Never negative, because poll takes a negative timeout as waiting forever.
int MillisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Kills the child's whole process group and reaps the child.
void KillAndReap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    // Waiting after the kill keeps the child from staying behind as a zombie; a signal that
    // interrupts the wait only restarts it.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

CommandResult RunCommand(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                         std::size_t maxOutput) {
    CommandResult result;
    if (arguments.empty() || arguments[0].empty()) {
        result.error = "no program given";
        return result;
    }
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs the app starts; a stray copy of the
    // write end would hold back the end of output. The copy made by dup2 for the child's stdout
    // does not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty, so a program that asks for input sees its end at once instead of
    // waiting. Error messages are discarded.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own lets a timeout kill whatever the program started too; default signal
    // handling and an empty mask undo anything the app set up for itself.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, signal);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    // Group 0 means a new group numbered like the child's pid, which is what KillAndReap relies on
    // when it signals -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv = Pointers(argumentCopies);
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp = Pointers(environment);

    pid_t pid = -1;
    // Looks the program up in PATH and returns the error number itself instead of setting errno.
    int spawnError = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    // The write end is closed below even on success: while the parent held it open, read would
    // never report the end of output.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        // A program that is not installed gets its own status, so callers can treat it as normal,
        // as the headset check does.
        result.status =
            spawnError == ENOENT ? CommandResult::Status::NotFound : CommandResult::Status::Failed;
        result.error = arguments[0] + ": " + std::strerror(spawnError);
        return result;
    }

    const Clock::time_point deadline = Clock::now() + timeout;
    bool timedOut = false;
    bool tooLong = false;
    char buffer[4096];
    for (;;) {
        pollfd entry{pipeFds[0], POLLIN, 0};
        int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // end of output
        // With maxOutput 5000, a first read of 4096 bytes leaves room for 904; if 2000 more
        // arrive, 904 are kept and the run ends as too long. Reaching the limit exactly counts as
        // too long as well.
        size_t room = maxOutput - result.output.size();
        result.output.append(buffer, std::min(room, static_cast<size_t>(count)));
        if (result.output.size() >= maxOutput) {
            tooLong = true;
            break;
        }
    }
    ::close(pipeFds[0]);

    int status = 0;
    pid_t reaped = 0;
    // The output is closed; a well-behaved program exits right after. Wait for it until the deadline.
    while (!timedOut && !tooLong) {
        // WNOHANG gives 0 while the child still runs; the loop then sleeps 2 ms and looks again,
        // so a child that closes its output but stays alive still meets the deadline.
        reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno != EINTR))
            break;
        if (MillisecondsUntil(deadline) == 0) {
            timedOut = true;
            break;
        }
        ::poll(nullptr, 0, 2);
    }
    // The output read so far stays in the result, but the status tells that it is incomplete.
    if (timedOut || tooLong) {
        KillAndReap(pid);
        result.status = timedOut ? CommandResult::Status::TimedOut : CommandResult::Status::Failed;
        result.error =
            arguments[0] + (timedOut ? ": no answer within " + std::to_string(timeout.count()) + " ms"
                                     : std::string(": too much output"));
        return result;
    }
    if (reaped == pid && WIFEXITED(status)) {
        result.status = CommandResult::Status::Exited;
        result.exitCode = WEXITSTATUS(status);
        return result;
    }
    // What is left is a child ended by a signal, or one whose exit status waitpid could not give.
    result.status = CommandResult::Status::Failed;
    result.error = arguments[0] + (reaped == pid && WIFSIGNALED(status)
                                       ? ": killed by signal " + std::to_string(WTERMSIG(status))
                                       : std::string(": lost track of the program"));
    return result;
}

} // namespace Engine::PlatformInternal
