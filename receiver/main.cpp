// orvale-receive: the receiver of Orvale Play's level signals (see receiver/README.md).

#include "engine/core/log.h"
#include "receiver/receive_program.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void OnStopSignal(int) {
    stopRequested.store(true);
}

} // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The program says what went wrong in its own words; the engine's log would say it twice.
    Engine::Log::SetEchoToStderr(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Receiver::RunReceive(args, std::cout, std::cerr, &Receiver::MakeSdlCaptureDevice, stopRequested);
}
