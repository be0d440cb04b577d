#pragma once
// orvale-receive: prints every level signal it hears, from a sound file or the capture device.
// The program's parts live here so the tests can run them with a capture double and string streams.

#include "receiver/capture_device.h"
#include "receiver/level_signal_decoder.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Receiver {

/// The program's exit codes.
enum ReceiveExit : int {
    ExitOk = 0,            // the file was read, or listening was ended with Ctrl-C
    ExitUnreadableFile = 1, // the file is missing, empty, damaged or of a format libsndfile does not read
    ExitUsage = 2,          // unknown option, or more than one file
    ExitNoCapture = 3,      // no capture device, it cannot be opened (missing, busy), or it stopped
};

/// The command line, read.
struct ReceiveOptions {
    bool json = false;
    bool help = false;
    /// The file to read; empty: listen to the capture device.
    std::string file;
    /// Set when the command line is wrong.
    std::string error;
};

/// Reads the arguments after the program's name.
ReceiveOptions ParseReceiveOptions(const std::vector<std::string>& args);

/// The text of --help.
const char* ReceiveHelp();

/// One signal as one line, without the line feed: "level 7 at 12.34 s", or with `json`
/// {"level":7,"time":12.345}.
std::string FormatSignal(const LevelSignal& signal, bool json);

/// Decodes a WAV, FLAC or Ogg file (any rate and channel count, through the engine's clip
/// decoder) and prints its signals to `out`; errors go to `err`. Returns a ReceiveExit.
int ReceiveFile(const std::string& path, bool json, std::ostream& out, std::ostream& err);

/// Listens to `device` until `stop` is set and prints each signal as it is heard (time counted
/// from the start of listening). Returns a ReceiveExit.
int ReceiveLive(CaptureDevice& device, bool json, std::ostream& out, std::ostream& err,
                const std::atomic<bool>& stop);

/// The whole program: options, then a file or the device that `makeDevice` gives.
int RunReceive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::function<std::unique_ptr<CaptureDevice>()>& makeDevice,
               const std::atomic<bool>& stop);

} // namespace Receiver
