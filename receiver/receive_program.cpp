/*
 * Turns the command line into one run of the decoder and an exit code. A file is loaded, mixed to
 * mono and decoded in one go; without a file, a loop feeds the capture device's samples to a
 * streaming decoder and prints signals as they complete. Signals go to one stream and messages to
 * another, so the output stays parseable. The streams, device factory and stop flag all come from
 * the caller.
 */
#include "receiver/receive_program.h"

#include "engine/audio/audio_clip.h"

#include <cstdio>
#include <ostream>

namespace Receiver {

namespace {

void Print(std::ostream& out, const std::vector<LevelSignal>& signals, bool json) {
    for (const LevelSignal& s : signals)
        out << FormatSignal(s, json) << '\n';
    if (!signals.empty())
        out.flush(); // a listener on the other end of a pipe hears each signal as it comes
}

} // namespace

ReceiveOptions ParseReceiveOptions(const std::vector<std::string>& args) {
    ReceiveOptions options;
    bool filesOnly = false;
    for (const std::string& a : args) {
        // After "--" every argument is a file name, so "-- --json" reads a file called "--json".
        if (!filesOnly && a == "--") {
            filesOnly = true;
        } else if (!filesOnly && a == "--json") {
            options.json = true;
        } else if (!filesOnly && (a == "--help" || a == "-h")) {
            // A lone "-" fails the size test and is taken as a file name. Parsing goes on after an
            // error, so the last error is the one reported.
            options.help = true;
        } else if (!filesOnly && a.size() > 1 && a[0] == '-') {
            options.error = "unknown option " + a;
        } else if (!options.file.empty()) {
            options.error = "one file at a time (" + options.file + ", " + a + ")";
        } else {
            options.file = a;
        }
    }
    return options;
}

const char* ReceiveHelp() {
    return "Usage: orvale-receive [--json] [FILE]\n"
           "\n"
           "Prints each level signal of Orvale Play it hears (\"*\", the level as two digits, \"#\",\n"
           "as dial tones), one line each: \"level 7 at 12.34 s\", the time where the signal begins.\n"
           "\n"
           "  FILE      a WAV, FLAC or Ogg recording to read; without it, listens to the default\n"
           "            capture device (microphone) until Ctrl-C\n"
           "  --json    one JSON object per line instead: {\"level\":7,\"time\":12.340}\n"
           "  --help    this text\n"
           "\n"
           "Exit codes: 0 done (or Ctrl-C), 1 the file cannot be read, 2 wrong command line,\n"
           "3 no capture device, or it cannot be opened (missing or busy), or it stopped.\n";
}

std::string FormatSignal(const LevelSignal& signal, bool json) {
    // Room for either form; snprintf would cut a longer line short rather than overrun the buffer.
    char line[96];
    if (json)
        std::snprintf(line, sizeof line, "{\"level\":%d,\"time\":%.3f}", signal.level, signal.time);
    else
        std::snprintf(line, sizeof line, "level %d at %.2f s", signal.level, signal.time);
    return line;
}

int ReceiveFile(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    const Engine::AudioClipResult loaded = Engine::AudioClip::TryLoadFile(path);
    if (!loaded) {
        err << "orvale-receive: cannot read " << path << ": " << loaded.error << '\n';
        return ExitUnreadableFile;
    }
    // The clip is 48 kHz stereo (the engine resamples and spreads mono); the receiver hears mono.
    const auto stereo = loaded.clip->samples();
    std::vector<float> mono(stereo.size() / 2);
    // Averaging keeps the mix within the range of its inputs: 0.8 and 0.4 give 0.6. A tone in one
    // channel alone comes out at half its amplitude.
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    Print(out, DecodeLevelSignals(mono), json);
    return ExitOk;
}

int ReceiveLive(CaptureDevice& device, bool json, std::ostream& out, std::ostream& err,
                const std::atomic<bool>& stop) {
    const CaptureOpenResult opened = device.Open();
    if (!opened.ok) {
        err << "orvale-receive: " << opened.error << '\n';
        return ExitNoCapture;
    }
    err << "orvale-receive: listening (Ctrl-C ends)\n";
    LevelSignalDecoder decoder;
    // At most 0.1 s of sound per read at 48 kHz.
    std::vector<float> buffer(4800);
    int code = ExitOk;
    // The flag is looked at only between reads, so a device must return regularly, with 0 when it
    // has nothing yet.
    while (!stop.load()) {
        const long got = device.Read(buffer);
        if (got < 0) {
            err << "orvale-receive: the capture device stopped\n";
            code = ExitNoCapture;
            break;
        }
        // Only the first `got` samples are new; the rest of the buffer is left from earlier reads.
        Print(out, decoder.Push(std::span<const float>(buffer.data(), static_cast<size_t>(got))), json);
    }
    device.Close();
    // Runs after a stop and after a device failure alike, so a signal whose tones are already in
    // but not yet judged is still printed.
    Print(out, decoder.Finish(), json);
    return code;
}

int RunReceive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::function<std::unique_ptr<CaptureDevice>()>& makeDevice,
               const std::atomic<bool>& stop) {
    const ReceiveOptions options = ParseReceiveOptions(args);
    // Errors come before help: "--help --bad" exits with ExitUsage and prints no help text.
    if (!options.error.empty()) {
        err << "orvale-receive: " << options.error << "\n" << "Try orvale-receive --help\n";
        return ExitUsage;
    }
    if (options.help) {
        out << ReceiveHelp();
        return ExitOk;
    }
    if (!options.file.empty())
        return ReceiveFile(options.file, options.json, out, err);
    // Reached only without a file, so reading a recording never opens a device. An empty
    // std::function would throw if called, hence the test.
    std::unique_ptr<CaptureDevice> device = makeDevice ? makeDevice() : nullptr;
    if (!device) {
        err << "orvale-receive: no capture device\n";
        return ExitNoCapture;
    }
    return ReceiveLive(*device, options.json, out, err, stop);
}

} // namespace Receiver
