// orvale-receive: its command line, the files it reads and refuses, its output, and listening
// through a capture device (a double that can refuse to open, deliver a send in pieces, or stop).

#include "receiver/receive_program.h"
#include "tests/receiver/receiver_testing.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace ReceiverTesting;
using Receiver::CaptureDevice;
using Receiver::CaptureOpenResult;

/// A capture device that plays back `samples` in pieces, then stops the program (or fails).
class FakeCapture : public CaptureDevice {
public:
    CaptureOpenResult openResult{true, {}};
    std::vector<float> samples;
    size_t piece = 1000;
    bool failAtEnd = false;          // -1 once the samples are used up, as an unplugged device
    std::atomic<bool>* stop = nullptr; // set once the samples are used up
    int opens = 0, closes = 0;

    CaptureOpenResult Open() override {
        ++opens;
        return openResult;
    }
    // Gives the number of samples copied, 0 when none are left, or -1 for a failure. failAtEnd is
    // looked at first, so a device with both set fails without touching stop. With neither set it
    // returns 0 on every later call, and nothing here ends the run.
    long Read(std::span<float> out) override {
        if (at >= samples.size()) {
            if (failAtEnd)
                return -1;
            if (stop)
                stop->store(true);
            return 0;
        }
        // The smallest of three limits: room in out, the piece size and what is left. With 162240
        // samples, pieces of 777 and enough room, 208 reads are full and the last gives 624.
        const size_t n = std::min({out.size(), piece, samples.size() - at});
        std::copy_n(samples.begin() + static_cast<long>(at), n, out.begin());
        at += n;
        return static_cast<long>(n);
    }
    void Close() override { ++closes; }

private:
    size_t at = 0;
};

class ReceiveProgramTest : public ::testing::Test {
protected:
    ReceiveProgramTest() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders. Tests within one process use the same name in turn, each removing the folder at
        // its end.
        dir = std::filesystem::temp_directory_path() / ("orvale-receive-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~ReceiveProgramTest() override { std::filesystem::remove_all(dir); }

    /// Writes `mono` (48 kHz) as a file of `format` at `rate` with `channels`, resampled by
    /// repeating or dropping nothing: the caller gives samples at that rate already.
    std::string Write(const std::string& name, const std::vector<float>& mono, int format, int rate = 48000, int channels = 1) {
        const std::string path = (dir / name).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // the path still returned.
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        if (!f)
            return path;
        // Interleaved samples: each mono value is repeated for every channel. Two channels turn 3
        // values into 6 floats, yet sf_writef_float counts frames, so it is still given 3.
        std::vector<float> frames;
        for (float v : mono)
            for (int c = 0; c < channels; ++c)
                frames.push_back(v);
        sf_writef_float(f, frames.data(), static_cast<sf_count_t>(mono.size()));
        sf_close(f);
        return path;
    }

    int Run(const std::vector<std::string>& args, CaptureDevice* device = nullptr) {
        // Both streams start empty, so they hold the output of the latest run only. stop and
        // devicesMade are not reset and carry over between runs in one test.
        out.str("");
        err.str("");
        return Receiver::RunReceive(
            args, out, err,
            [&]() -> std::unique_ptr<CaptureDevice> {
                ++devicesMade;
                if (!device)
                    return nullptr;
                // RunReceive takes ownership of what the factory returns, but the test's device
                // lives on its stack and is inspected after the run. This wrapper can be destroyed
                // while the device stays; the device must outlive Run.
                struct Borrowed : CaptureDevice {
                    CaptureDevice& d;
                    explicit Borrowed(CaptureDevice& to) : d(to) {}
                    CaptureOpenResult Open() override { return d.Open(); }
                    long Read(std::span<float> o) override { return d.Read(o); }
                    void Close() override { d.Close(); }
                };
                return std::make_unique<Borrowed>(*device);
            },
            stop);
    }

    std::filesystem::path dir;
    std::ostringstream out, err;
    std::atomic<bool> stop{false};
    int devicesMade = 0;
};

TEST_F(ReceiveProgramTest, TheCommandLine) {
    struct Row {
        const char* behaviour;
        std::vector<std::string> args;
        bool json, help;
        std::string file;
        bool error;
    };
    // The last row keeps the first name in file even though error is set, so a caller must look at
    // error before using file.
    const Row rows[] = {
        {"no arguments listen", {}, false, false, "", false},
        {"a file is read", {"send.wav"}, false, false, "send.wav", false},
        {"--json before or after the file", {"send.wav", "--json"}, true, false, "send.wav", false},
        {"--help", {"--help"}, false, true, "", false},
        {"-h", {"-h"}, false, true, "", false},
        {"after -- a name that starts with a dash is a file", {"--", "-odd.wav"}, false, false, "-odd.wav", false},
        {"an unknown option is refused", {"--loud"}, false, false, "", true},
        {"two files are refused", {"a.wav", "b.wav"}, false, false, "a.wav", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.behaviour);
        const Receiver::ReceiveOptions o = Receiver::ParseReceiveOptions(r.args);
        EXPECT_EQ(o.json, r.json);
        EXPECT_EQ(o.help, r.help);
        EXPECT_EQ(o.file, r.file);
        EXPECT_EQ(!o.error.empty(), r.error) << o.error;
    }
    EXPECT_EQ(Run({"--help"}), Receiver::ExitOk);
    EXPECT_NE(out.str().find("Usage: orvale-receive [--json] [FILE]"), std::string::npos);
    EXPECT_EQ(Run({"--loud"}), Receiver::ExitUsage);
    EXPECT_NE(err.str().find("unknown option --loud"), std::string::npos) << err.str();
    EXPECT_EQ(devicesMade, 0) << "help and mistakes never open the microphone";
}

TEST_F(ReceiveProgramTest, FilesOfEveryFormatAreReadAndEachSignalIsOneLine) {
    // The second signal begins at 1.0 + 0.44 + 2.0 = 3.44 s, as four 80 ms tones and three 40 ms
    // pauses last 0.44 s.
    const std::vector<float> send = Join({Silence(1.0), Dtmf("*07#"), Silence(2.0), Dtmf("*12#"), Silence(0.5)});
    const std::string wav = Write("send.wav", send, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(Run({wav}), Receiver::ExitOk) << err.str();
    EXPECT_EQ(out.str(), "level 7 at 1.00 s\nlevel 12 at 3.44 s\n");
    EXPECT_EQ(Run({"--json", wav}), Receiver::ExitOk);
    EXPECT_EQ(out.str(), "{\"level\":7,\"time\":1.000}\n{\"level\":12,\"time\":3.440}\n");

    // A phone's recording: 44.1 kHz stereo FLAC, and Ogg Vorbis; the engine's decoder resamples.
    std::vector<float> at44(static_cast<size_t>(static_cast<double>(send.size()) * 44100 / 48000));
    // Index i is scaled by 48000 / 44100 and cut to a whole number: 11 gives 11.97 and so 11, 12
    // gives 13.06 and so 13, which skips sample 12. The min keeps the index inside send.
    for (size_t i = 0; i < at44.size(); ++i) // the same tones, sampled at 44.1 kHz (nearest sample)
        at44[i] = send[std::min(send.size() - 1, static_cast<size_t>(static_cast<double>(i) * 48000 / 44100))];
    // FLAC goes in at 44.1 kHz and Ogg at 48 kHz, both with two equal channels; the expected times
    // are those of the WAV, so neither rate nor channel count may shift them.
    for (const auto& [name, format] : {std::pair{"send.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                       std::pair{"send.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}}) {
        SCOPED_TRACE(name);
        const std::string path = Write(name, format == (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) ? at44 : send, format,
                                       format == (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) ? 44100 : 48000, 2);
        EXPECT_EQ(Run({path}), Receiver::ExitOk) << err.str();
        EXPECT_EQ(out.str(), "level 7 at 1.00 s\nlevel 12 at 3.44 s\n");
    }
    // This file has a header and zero frames, unlike the file of zero bytes that the next test
    // expects to be refused.
    const std::string silent = Write("silent.wav", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(Run({silent}), Receiver::ExitOk) << "a file without samples is read: " << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(ReceiveProgramTest, UnreadableFilesAreRefusedWithAMessage) {
    const std::string good = Write("good.wav", Join({Dtmf("*01#"), Silence(0.5)}), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream is destroyed at the end of its statement, which closes the file before
    // its path is handed out.
    const auto put = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    };
    struct Row {
        const char* behaviour;
        std::string path;
    };
    // The first 12 bytes are the RIFF and WAVE marks with the size between them. Half of the good
    // file still holds about 0.47 s of samples, more than the 0.44 s signal, so printing level 1
    // before noticing the cut would fail the check for empty output.
    const Row rows[] = {
        {"a file that is not there", (dir / "missing.wav").string()},
        {"an empty file", put("empty.wav", "")},
        {"text named .wav", put("text.wav", "not a sound at all, just words\n")},
        {"a WAV header over garbage", put("garbage.wav", bytes.substr(0, 12) + std::string(200, '\x7f'))},
        {"a WAV cut short in its samples", put("cut.wav", bytes.substr(0, bytes.size() / 2))},
        {"a WAV cut inside its header", put("header.wav", bytes.substr(0, 30))},
        {"a folder", dir.string()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.behaviour);
        EXPECT_EQ(Run({r.path}), Receiver::ExitUnreadableFile);
        EXPECT_NE(err.str().find("orvale-receive: cannot read " + r.path), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

TEST_F(ReceiveProgramTest, ListeningPrintsEachSignalAsItIsHeardUntilStopped) {
    FakeCapture device;
    device.samples = Join({Silence(0.5), Dtmf("*03#"), Silence(1.0), Dtmf("*04#"), Silence(1.0)});
    // 777 samples are about 16 ms, so each 80 ms tone is spread over several reads. The second
    // signal starts at 0.5 + 0.44 + 1.0 = 1.94 s.
    device.piece = 777;
    device.stop = &stop;
    EXPECT_EQ(Run({"--json"}, &device), Receiver::ExitOk) << err.str();
    EXPECT_EQ(out.str(), "{\"level\":3,\"time\":0.500}\n{\"level\":4,\"time\":1.940}\n");
    EXPECT_EQ(device.opens, 1);
    EXPECT_EQ(device.closes, 1);
}

TEST_F(ReceiveProgramTest, ADeviceThatCannotBeOpenedOrStopsEndsWithItsExitCode) {
    FakeCapture busy;
    busy.openResult = {false, "cannot open the capture device, it may be missing or in use (busy)"};
    EXPECT_EQ(Run({}, &busy), Receiver::ExitNoCapture);
    EXPECT_EQ(err.str(), "orvale-receive: cannot open the capture device, it may be missing or in use (busy)\n");
    EXPECT_EQ(out.str(), "");

    EXPECT_EQ(Run({}, nullptr), Receiver::ExitNoCapture) << "no device at all";
    EXPECT_NE(err.str().find("no capture device"), std::string::npos);

    // Unplugged while listening: what was heard is printed, then the error.
    FakeCapture lost;
    lost.samples = Join({Silence(0.2), Dtmf("*09#"), Silence(0.6)});
    // stop stays unset, so the failing read is what ends this run, and the device must still be
    // closed once.
    lost.failAtEnd = true;
    EXPECT_EQ(Run({}, &lost), Receiver::ExitNoCapture);
    EXPECT_EQ(out.str(), "level 9 at 0.20 s\n");
    EXPECT_NE(err.str().find("the capture device stopped"), std::string::npos);
    EXPECT_EQ(lost.closes, 1);
}

} // namespace
