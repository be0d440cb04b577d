#pragma once
// Runs a helper program of the sound system and collects what it prints. Internal.
// No shell is involved: the program is looked up on PATH and given fixed arguments.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Engine::PlatformInternal {

/// How a command run ended.
struct CommandResult {
    enum class Status {
        Exited,   ///< the program ran and exited; see exitCode
        NotFound, ///< no such program on PATH
        TimedOut, ///< killed after the time limit
        Failed,   ///< could not be started or was killed by a signal; see error
    };
    Status status = Status::Failed;
    int exitCode = -1;
    std::string output; ///< standard output, cut at the output limit
    std::string error;  ///< what went wrong, for messages; empty when the program exited
};

/// Runs `arguments[0]` with `arguments`, standard input from /dev/null, standard error discarded
/// and LC_ALL=C so that its output is not translated; the program and everything it started are
/// killed once `timeout` has passed or `maxOutput` bytes have been printed.
CommandResult RunCommand(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                         std::size_t maxOutput = 64 * 1024);

} // namespace Engine::PlatformInternal
