/*
 * Checks how clips come to hold 48 kHz stereo float samples: decoded at once from a file or from
 * bytes, taken from generated PCM, or deferred until they are needed. Sounds are encoded into a
 * scratch folder or assembled byte by byte, then decoded and compared with the source tones or
 * with a clip decoded at once. A failed decode must give a falsy result and one logged error, so
 * the log capture is cleared before each test and again for each failing table row. The tests
 * about opening the sound library run in a child process, because that state belongs to the whole
 * process.
 */
#include "engine/audio/audio_clip.h"

#include "audio_test_support.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/internal/sound_file_library_state.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Engine;
using namespace AudioTest;

namespace {

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many tests here provoke errors on purpose; echoing them would clutter the output, and
        // leftovers from an earlier test would spoil the exact counts.
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    // The echo setting outlives the fixture, so it is put back for tests that come later in the
    // same process.
    void TearDown() override { Log::SetEchoToStderr(true); }

    // GoogleTest builds a new fixture object for each test, so each one gets its own ScratchDir.
    ScratchDir scratch;
};

// One encoded test tone per row; lossless rows at the mixer's rate must come back sample for sample.
struct DecodeCase {
    const char* what;
    // Names the scratch file, and for a decode from memory also the clip.
    const char* file;
    int format;
    int rate;
    int channels;
    bool fromMemory;
    double tolerance; // per sample for lossless rows; negative: lossy, compare frequency and level only
};

// The tolerances are one quantisation step: 1/32768 for 16 bits, 1/8388608 for 24. A row needs -1
// when it is Vorbis or when its rate is not 48000, since resampled output has no source sample to
// match.
const DecodeCase decodeCases[] = {
    {"float WAV, 48 kHz stereo, from a file", "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, false,
     1e-7},
    {"16-bit WAV, 48 kHz stereo, from memory", "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, true,
     1.0 / 32768},
    {"16-bit FLAC, 48 kHz mono, from a file", "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, false,
     1.0 / 32768},
    {"24-bit FLAC, 48 kHz stereo, from memory", "d.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, true,
     1.0 / 8388608},
    {"Ogg Vorbis, 48 kHz stereo, from a file", "e.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, false,
     -1},
    {"Ogg Vorbis, 48 kHz mono, from memory", "f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, true, -1},
    {"16-bit WAV, 44.1 kHz mono, from a file", "g.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, false,
     -1},
    {"16-bit WAV, 44.1 kHz stereo, from memory", "h.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, true,
     -1},
    {"16-bit FLAC, 96 kHz stereo, from a file", "i.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 96000, 2, false,
     -1},
    {"Ogg Vorbis, 32 kHz mono, from memory", "j.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 32000, 1, true, -1},
};

TEST_F(AudioClipTest, DecodesEveryFormatIntoStereoAtTheMixerRate) {
    const double leftHz = 440.0, rightHz = 660.0, amplitude = 0.5;
    for (const auto& c : decodeCases) {
        SCOPED_TRACE(c.what);
        // Each rate in the table divides by 4, so the quarter is exact: 44100 gives 11025 frames,
        // and 96000 gives 24000.
        const int sourceFrames = c.rate / 4; // a quarter of a second
        // One frequency per channel; different tones left and right would show up swapped or
        // merged channels.
        const std::vector<double> freqs =
            c.channels == 1 ? std::vector<double>{leftHz} : std::vector<double>{leftHz, rightHz};
        const auto source = Sines(c.rate, sourceFrames, freqs, amplitude);
        const std::string path = scratch.File(c.file);
        ASSERT_TRUE(WriteSoundFile(path, c.format, c.rate, c.channels, source));

        // Both ways in must give the same kind of clip; they differ only in the name, which is the
        // path for a file and the caller's text for bytes.
        const AudioClipResult result =
            c.fromMemory ? AudioClip::TryDecode(ReadBytes(path), c.file) : AudioClip::TryLoadFile(path);
        ASSERT_TRUE(result) << result.error;
        const AudioClip& clip = *result.clip;
        EXPECT_EQ(clip.name(), c.fromMemory ? std::string(c.file) : path);
        EXPECT_EQ(clip.frames(), 12000); // a quarter of a second at 48 kHz, whatever the source rate
        EXPECT_DOUBLE_EQ(clip.length(), 0.25);
        // 12000 frames of two samples. This one is an ASSERT because the loops below index up to
        // sample 23999.
        ASSERT_EQ(clip.samples().size(), 24000u);

        const std::vector<float> out(clip.samples().begin(), clip.samples().end());
        if (c.tolerance >= 0) {
            for (int f = 0; f < sourceFrames; ++f)
                for (int ch = 0; ch < 2; ++ch) {
                    // Source frames are c.channels wide, clip frames always two. For frame 3 on
                    // the right, a stereo source is read at 3 * 2 + 1 = 7, while a mono source is
                    // read at 3 for both sides.
                    const float expected =
                        source[static_cast<size_t>(f) * c.channels + (c.channels == 1 ? 0 : ch)];
                    ASSERT_NEAR(out[static_cast<size_t>(f) * 2 + ch], expected, c.tolerance)
                        << "frame " << f << " channel " << ch;
                }
        } else {
            // Lossy or resampled: the tones keep their pitch and level (skipping the codec's or the
            // filter's ramp at the start).
            EXPECT_NEAR(EstimateFrequency(out, 2, 0, 48000, 600), leftHz, 0.5);
            // A mono source has only the left tone, so the right side must carry it too.
            EXPECT_NEAR(EstimateFrequency(out, 2, 1, 48000, 600), c.channels == 1 ? leftHz : rightHz, 0.5);
            // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so a channel that
            // came out silent or at double level fails clearly.
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR(Rms(out, 2, ch, 1200, 10800), amplitude / std::sqrt(2.0), 0.01)
                    << "channel " << ch;
        }
        // This holds exactly even for lossy and resampled rows: both sides must come from the same
        // decoded value.
        if (c.channels == 1) {
            for (size_t f = 0; f < 12000; ++f)
                ASSERT_EQ(out[f * 2], out[f * 2 + 1]) << "mono is the same on both sides, frame " << f;
        }
    }
}

// Four channels are not mixed down: the 300 Hz and 400 Hz tones must leave no trace in the clip.
TEST_F(AudioClipTest, KeepsTheFirstTwoOfManyChannels) {
    const auto source = Sines(48000, 4800, {100.0, 200.0, 300.0, 400.0}, 0.5);
    const std::string path = scratch.File("quad.wav");
    ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 4, source));
    const auto result = AudioClip::TryLoadFile(path);
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.clip->frames(), 4800);
    // Float samples at the mixer's rate need no conversion, so equality is exact. Frame 10
    // compares clip samples 20 and 21 with source samples 40 and 41.
    for (size_t f = 0; f < 4800; ++f) {
        ASSERT_EQ(result.clip->samples()[f * 2], source[f * 4]);
        ASSERT_EQ(result.clip->samples()[f * 2 + 1], source[f * 4 + 1]);
    }
}

// Copies the characters without a terminating null, so "RIFF" becomes exactly four bytes.
std::vector<std::byte> Bytes(const std::string& text) {
    std::vector<std::byte> out(text.size());
    std::memcpy(out.data(), text.data(), text.size());
    return out;
}

TEST_F(AudioClipTest, MalformedOrTruncatedBytesGiveAnErrorNotACrash) {
    const auto tone = Sines(48000, 9600, {440.0, 660.0}, 0.5);
    // The lambda returns a value, and ASSERT macros only work in functions returning void, hence
    // EXPECT.
    const auto encode = [&](const char* name, int format) {
        const std::string path = scratch.File(name);
        EXPECT_TRUE(WriteSoundFile(path, format, 48000, 2, tone));
        return ReadBytes(path);
    };
    const auto wav = encode("t.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto flac = encode("t.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto ogg = encode("t.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Keeps the first `keep` bytes, which must not exceed the size, or the end iterator would lie
    // past the buffer.
    const auto cut = [](const std::vector<std::byte>& bytes, size_t keep) {
        return std::vector<std::byte>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    };
    std::vector<std::byte> noise(4000);
    // A fixed seed makes the noise the same on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (auto& b : noise) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps.
        b = static_cast<std::byte>(state >> 24);
    }
    // A copy is damaged, since the intact bytes are still needed for the cut cases. XOR with a
    // nonzero value is sure to change the byte.
    auto damagedOgg = ogg;
    damagedOgg[ogg.size() * 3 / 4] ^= std::byte{0x5A}; // a page's checksum no longer matches
    auto zeroChannels = wav;
    // The count is a 16-bit field, so both bytes are cleared.
    zeroChannels[22] = zeroChannels[23] = std::byte{0}; // the fmt chunk's channel count

    const struct {
        const char* what;
        std::vector<std::byte> bytes;
    } cases[] = {
        {"no bytes at all", {}},
        {"a bare RIFF tag", Bytes("RIFF")},
        {"text", Bytes("this is not a sound file, just some words to fill a buffer with")},
        {"random noise", noise},
        {"a WAV header cut short", cut(wav, 30)},
        {"a WAV with its samples cut in half", cut(wav, wav.size() / 2)},
        {"a WAV that claims zero channels", zeroChannels},
        {"a FLAC cut in half", cut(flac, flac.size() / 2)},
        {"a FLAC header only", cut(flac, 60)},
        {"an Ogg cut in half", cut(ogg, ogg.size() / 2)},
        {"an Ogg without its last byte", cut(ogg, ogg.size() - 1)},
        {"an Ogg header only", cut(ogg, 40)},
        {"an Ogg with one damaged byte", damagedOgg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, errors from earlier rows would add up and the count of one would fail from
        // the second row on.
        Log::ClearCapture();
        const auto result = AudioClip::TryDecode(c.bytes, "broken-clip");
        EXPECT_FALSE(result);
        // The message has to carry the caller's name for the clip, as bytes from memory have no
        // path to trace them by.
        EXPECT_NE(result.error.find("broken-clip"), std::string::npos) << result.error;
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "broken-clip"), 1);
    }
}

// A WAV of 8-bit mono samples, all silent, at `rate`; made by hand, so the header can say anything.
std::vector<std::byte> SilentWav(uint32_t rate, uint32_t frames) {
    // 8-bit WAV samples are unsigned, so 0x80 is the midpoint, meaning silence. The writes below
    // replace all 44 header bytes.
    std::vector<std::byte> out(44 + frames, std::byte{0x80});
    // Writes the low `bytes` bytes of v in little-endian order, as RIFF wants: 8000 is 0x1F40 and
    // becomes 40 1F 00 00.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<std::byte>(v >> (8 * i));
    };
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out the tag and the size field itself: 44 + frames - 8.
    put(4, 36 + frames, 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    // The length of the fmt fields that follow, from offset 20 up to 36.
    put(16, 16, 4);
    put(20, 1, 2); // PCM
    put(22, 1, 2); // mono
    put(24, rate, 4);
    put(28, rate, 4); // bytes per second
    put(32, 1, 2);    // block size
    put(34, 8, 2);    // bits
    std::memcpy(out.data() + 36, "data", 4);
    put(40, frames, 4);
    return out;
}

// Rows sit at or just past the limits. The longest has 2,800,000 frames at 8 kHz, which is 350 s
// or 16,800,000 frames at 48 kHz; at 8 bytes a frame that is 134,400,000 bytes, just over the
// 134,217,728 of 128 MiB.
TEST_F(AudioClipTest, TheWorkOfDecodingIsBoundedByWhatAClipMayBe) {
    struct Case {
        const char* what;
        uint32_t rate, frames;
        const char* error; // null: decodes
        // Read only for rows that decode. One second of source must give 48000 frames, even from
        // 44099 Hz.
        int64_t framesAt48k = 0;
    } cases[] = {
        // 9 KB at 46 Hz is 3 minutes, which took the resampler half a minute to make.
        {"46 Hz is below the rates a clip may have", 46, 9000,
         "unsupported sample rate 46 Hz (8000 to 192000 Hz)"},
        {"a rate above 192 kHz", 384000, 1000, "unsupported sample rate 384000 Hz"},
        {"8 kHz is the lowest rate", 8000, 8000, nullptr, 48000},
        {"a rate whose phases never repeat", 44099, 44099, nullptr, 48000},
        // 128 MiB of stereo floats at 48 kHz is 349 s; at 8 kHz that is 2.8 million frames.
        {"a clip longer than it may decode to", 8000, 2'800'000, "decodes to more than 128 MiB of sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::ClearCapture();
        const auto result = AudioClip::TryDecode(SilentWav(c.rate, c.frames), "bounded");
        // A row without an error text is a success row and skips the failure checks below.
        if (!c.error) {
            ASSERT_TRUE(result) << result.error;
            EXPECT_EQ(result.clip->frames(), c.framesAt48k);
            continue;
        }
        EXPECT_FALSE(result);
        // A search rather than a comparison, so a row may quote just a part of the message, as the
        // 384000 Hz one does.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "bounded"), 1);
    }
}

TEST_F(AudioClipTest, AMissingFileGivesAnError) {
    // No step creates this file; the path is only named.
    const auto result = AudioClip::TryLoadFile(scratch.File("nowhere.wav"));
    EXPECT_FALSE(result);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "nowhere.wav"), 1);
}

TEST_F(AudioClipTest, AFolderGivesAnErrorNotAnException) {
    // The folder carries a sound file's name, so the extension gives no hint and the path itself
    // has to be examined.
    const std::string folder = scratch.File("sounds.wav");
    std::filesystem::create_directories(folder);
    const auto result = AudioClip::TryLoadFile(folder);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("is a folder"), std::string::npos) << result.error;
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "sounds.wav"), 1);
}

TEST_F(AudioClipTest, GeneratedPcmIsTakenAsStereoFrames) {
    // Six interleaved samples make three frames, and the last sample must come back unchanged.
    const auto clip = AudioClip::FromPcm({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, "beep");
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_DOUBLE_EQ(clip->length(), 3.0 / 48000);
    EXPECT_EQ(clip->samples()[5], 0.6f);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "beep"), 0);

    // Half a frame cannot be played; it goes, and the mistake is logged.
    const auto odd = AudioClip::FromPcm({0.1f, 0.2f, 0.3f}, "odd");
    // Three samples hold one whole frame; the third has no partner and is dropped, leaving two.
    EXPECT_EQ(odd->frames(), 1);
    EXPECT_EQ(odd->samples().size(), 2u);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "odd"), 1);
}

} // namespace

namespace {

// Deferred clips: nothing is read until the clip is needed, a long one at the mixer's rate is
// decoded as it plays, and whatever the way, the samples are those of a clip decoded at once.
TEST_F(AudioClipTest, ADeferredClipDecodesWhenFirstNeededIntoTheSameSamples) {
    struct Case {
        const char* what;
        const char* file;
        int format;
        int rate;
        double seconds;
        // True only for rows that are both long and already at 48 kHz; the long 44.1 kHz row shows
        // that length alone is not enough.
        bool asItPlays; // only its start is decoded when a voice starts it
    };
    const Case cases[] = {
        {"a short WAV", "short.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0.5, false},
        {"a long WAV at the mixer's rate", "long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 6.5, true},
        {"a long Ogg at the mixer's rate", "long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 6.5, true},
        {"a long WAV that is resampled", "long44.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 6.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The products are whole numbers, so the cast loses nothing: 6.5 s is 312000 frames at
        // 48000 and 286650 at 44100.
        const int frames = static_cast<int>(c.seconds * c.rate);
        ASSERT_TRUE(WriteSoundFile(scratch.File(c.file), c.format, c.rate, 2, Sines(c.rate, frames, {440, 660}, 0.5)));
        // The reference: the same file decoded whole, against which length and samples of the
        // deferred clip are checked.
        const AudioClipResult atOnce = AudioClip::TryLoadFile(scratch.File(c.file));
        ASSERT_TRUE(atOnce) << atOnce.error;

        auto clip = AudioClip::Deferred(scratch.File(c.file));
        EXPECT_FALSE(clip->isDecoded()) << "nothing is read before the clip is needed";
        EXPECT_EQ(clip->name(), scratch.File(c.file));
        clip->PrepareForPlay();
        // The full length must be known after preparing, even while most of the clip is still
        // undecoded.
        EXPECT_EQ(clip->MixFrames(), atOnce.clip->frames());
        if (c.asItPlays) {
            // These checks have to come before samples() is called below, because that call
            // completes the decoding. For 6.5 s the ready part must stay under 156000 frames.
            EXPECT_GE(clip->ReadyFrames(), static_cast<int64_t>(AudioClip::kDecodeAheadSeconds * AudioClip::SampleRate));
            EXPECT_LT(clip->ReadyFrames(), clip->MixFrames() / 2) << "a start decodes the lead only";
            EXPECT_FALSE(clip->isDecoded());
        } else {
            EXPECT_TRUE(clip->isDecoded());
        }
        const auto want = atOnce.clip->samples();
        // Asking for all samples forces whatever is left to be decoded, so isDecoded() is true
        // afterwards in both kinds of row.
        const auto got = clip->samples();
        // std::equal walks only the range of `got`, so the sizes must be known to match first.
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "sample for sample";
        EXPECT_TRUE(clip->isDecoded());
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
    }
}

TEST_F(AudioClipTest, ADeferredClipThatCannotBeDecodedIsSilentWithItsErrorLoggedWhenFound) {
    {
        // The stream is a temporary that closes at the end of its statement, so the bytes are
        // written out before the clip reads them.
        std::ofstream(scratch.File("noise.wav"), std::ios::binary) << "RIFF....WAVEnot a sound at all";
    }
    auto clip = AudioClip::Deferred(scratch.File("noise.wav"));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0) << "nothing is read before it is needed";
    // Nothing is returned here, so a failure shows only in the log and in a clip of zero frames
    // that counts as decoded.
    clip->PrepareForPlay();
    EXPECT_EQ(clip->MixFrames(), 0) << "an empty clip, which ends at once";
    EXPECT_TRUE(clip->isDecoded());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Audio clip '" + scratch.File("noise.wav") + "'"), 1);
    // Asking again must not retry the decode, which would log the error a second time.
    EXPECT_EQ(clip->frames(), 0);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 1) << "and only once";
}

// The sound library is opened by the first sound that is decoded, not at start-up: a fresh
// process that only names a clip never opens it.
TEST_F(AudioClipTest, TheSoundLibraryIsOpenedByTheFirstDecodeNotBefore) {
    // The threadsafe style runs the test binary anew for the child, so libraries opened by earlier
    // tests do not count. The lines before EXPECT_EXIT run in the child too, so WriteSoundFile
    // must not open the engine's library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(WriteSoundFile(scratch.File("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
                               Sines(48000, 4800, {440, 660}, 0.5)));
    const std::string path = scratch.File("tone.wav");
    // The child exits with 0 only if the library was closed after naming the clip and open after
    // preparing it. It prints both flags first, so a failure tells which half went wrong.
    EXPECT_EXIT(
        {
            auto clip = AudioClip::Deferred(path);
            const bool closedWhileNamed = !AudioInternal::SoundFileLibraryIsOpen();
            clip->PrepareForPlay();
            const bool played = clip->MixFrames() == 4800 && AudioInternal::SoundFileLibraryIsOpen();
            std::fprintf(stderr, "outcome: closed while named %d, opened by the first play %d\n", closedWhileNamed,
                         played);
            std::exit(closedWhileNamed && played ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "outcome: closed while named 1, opened by the first play 1");
}

// On a machine without the sound library every sound fails with an error that names it: clips are
// silent, a recording is refused, nothing crashes.
TEST_F(AudioClipTest, WithoutTheSoundLibraryEverySoundFailsWithAClearError) {
    // The library names are replaced in a separate process, so other tests keep the real ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(WriteSoundFile(scratch.File("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
                               Sines(48000, 4800, {440, 660}, 0.5)));
    const std::string path = scratch.File("tone.wav");
    // Must not exist afterwards: a refused recording may leave no empty file behind.
    const std::string recording = scratch.File("mix.wav");
    // The names have to be replaced before the first decode. Three attempts follow, a deferred
    // clip, a direct load and a recording, and each must log one error naming the library and the
    // file that was tried, hence both counts of 3. The pattern is a regular expression, so the
    // parentheses of the message are escaped.
    EXPECT_EXIT(
        {
            AudioInternal::SetSoundFileLibraryNamesForTesting({"liborvale-no-such-sound-library.so.1"});
            Log::SetEchoToStderr(false);
            Log::ClearCapture();
            auto deferred = AudioClip::Deferred(path);
            deferred->PrepareForPlay();
            const bool silent = deferred->MixFrames() == 0 && deferred->isDecoded();
            const AudioClipResult atOnce = AudioClip::TryLoadFile(path);
            Mixer mixer;
            NullAudioDevice device(mixer);
            const bool refused = !device.StartRecording(recording) && !std::filesystem::exists(recording);
            const int named = Log::CountContaining(LogLevel::Error, "the sound library (libsndfile) is not installed");
            const int missing = Log::CountContaining(LogLevel::Error, "liborvale-no-such-sound-library");
            std::fprintf(stderr, "outcome: %s\n", atOnce ? "decoded" : atOnce.error.c_str());
            const bool clear = silent && !atOnce && refused && named == 3 && missing == 3 &&
                               !AudioInternal::SoundFileLibraryIsOpen();
            std::exit(clear ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "outcome: Audio clip '.*tone.wav': cannot decode: the sound library \\(libsndfile\\) is not installed: "
        ".*liborvale-no-such-sound-library");
}

} // namespace
