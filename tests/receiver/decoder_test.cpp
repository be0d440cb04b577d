// The decoder: every shipped signal read back, the timing and the checks a signal must pass (one
// table of sequences that count, one of sequences that must not), pieces of any size, and the
// app's other sounds, music and talk, which must never read as a signal.

#include "receiver/level_signal_decoder.h"
#include "tests/receiver/receiver_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ReceiverTesting;
using Receiver::DecodeLevelSignals;
using Receiver::LevelSignal;

TEST(LevelSignalDecoderTest, EveryShippedSignalReadsAsItsLevelWhereItBegins) {
    const auto& signals = AppSounds().signals;
    ASSERT_EQ(signals.size(), 30u) << "the thirty levels' signals";
    for (int level = 1; level <= 30; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Levels count from 1 and clips from 0, so level 30 is signals[29]; the size check above
        // stops the test before a short list could be indexed past its end.
        const std::vector<float>& clip = signals[static_cast<size_t>(level - 1)];
        ASSERT_FALSE(clip.empty());
        const std::vector<LevelSignal> alone = DecodeLevelSignals(clip);
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].level, level);
        EXPECT_NEAR(alone[0].time, 0.0, 0.005);
        // The same clip behind 2.3 s of silence must report a time later by as much, so the time
        // runs from the start of the samples to the signal's beginning, not to the moment it is
        // recognised.
        const std::vector<LevelSignal> later = DecodeLevelSignals(Join({Silence(2.3), clip, Silence(0.2)}));
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(later[0].level, level);
        EXPECT_NEAR(later[0].time, 2.3, 0.005);
    }
}

// One row of the table below. Empty levels mean that the samples must yield no signal at all.
struct Sequence {
    const char* behaviour;
    std::vector<float> samples;
    std::vector<int> levels; // the signals it holds, in order
};

TEST(LevelSignalDecoderTest, ASignalCountsOnlyWholeAndOnTime) {
    // With the default timing four keys last 4 × 80 ms + 3 × 40 ms = 440 ms and start 120 ms
    // apart. The 20 ms and 40 ms cases keep that 120 ms pace, so tone length decides between them.
    // The 25 % cases move the pace to 150 ms and 96 ms. The long * ends a normal 40 ms before the
    // 0 but begins 320 ms before it instead of 120 ms, so only its start gives it away.
    const Sequence cases[] = {
        {"the sent timing counts", Dtmf("*07#"), {7}},
        {"a level with the same digit twice counts (the pause parts them)", Dtmf("*11#"), {11}},
        {"the highest two-digit level counts", Dtmf("*99#"), {99}},
        {"a clock 1.5 % fast counts", Dtmf("*05#", {.toneSeconds = 0.080 / 1.015, .pauseSeconds = 0.040 / 1.015}), {5}},
        {"a clock 1.5 % slow counts", Dtmf("*05#", {.toneSeconds = 0.080 * 1.015, .pauseSeconds = 0.040 * 1.015}), {5}},
        {"a row tone 8 dB above the column counts", Dtmf("*03#", {.twistDb = 8}), {3}},
        {"a column tone 8 dB above the row counts", Dtmf("*03#", {.twistDb = -8}), {3}},
        {"a faint signal (-40 dBFS) counts", Dtmf("*04#", {.amplitude = 0.01}), {4}},
        {"two sends a second apart are two signals", Join({Dtmf("*01#"), Silence(0.6), Dtmf("*02#")}), {1, 2}},
        {"a send right after stray tones counts", Join({Dtmf("5"), Silence(0.04), Dtmf("*08#")}), {8}},

        {"the keys in the wrong order are no signal", Dtmf("#01*"), {}},
        {"a signal without its closing # is none", Join({Dtmf("*01"), Silence(0.5)}), {}},
        {"one digit is not a level", Dtmf("*1#"), {}},
        {"three digits are not a level", Dtmf("*123#"), {}},
        {"level 00 does not exist", Dtmf("*00#"), {}},
        {"a letter is no digit", Dtmf("*0A#"), {}},
        {"20 ms tones are not held long enough", Dtmf("*01#", {.toneSeconds = 0.020, .pauseSeconds = 0.100}), {}},
        {"a clock 25 % slow is off the timing", Dtmf("*01#", {.toneSeconds = 0.100, .pauseSeconds = 0.050}), {}},
        {"a clock 25 % fast is off the timing", Dtmf("*01#", {.toneSeconds = 0.064, .pauseSeconds = 0.032}), {}},
        {"40 ms tones at the sent pace count", Dtmf("*06#", {.toneSeconds = 0.040, .pauseSeconds = 0.080}), {6}},
        {"a * that began long before is none", Join({Dtmf("*", {.toneSeconds = 0.280}), Silence(0.04), Dtmf("01#")}), {}},
        {"a twist of 14 dB is none", Dtmf("*03#", {.twistDb = 14}), {}},
        {"a signal under the floor (-60 dBFS) is none", Dtmf("*04#", {.amplitude = 0.001}), {}},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::vector<LevelSignal> heard = DecodeLevelSignals(Join({Silence(0.3), c.samples, Silence(0.3)}));
        std::vector<int> levels;
        for (const LevelSignal& s : heard)
            levels.push_back(s.level);
        // Comparing whole lists catches a missed signal, an extra one and a wrong order alike.
        EXPECT_EQ(levels, c.levels);
    }
}

TEST(LevelSignalDecoderTest, ASteadyToneBesideTheRowTonesSpoilsTheSignal) {
    // 852 Hz as loud as the row tones throughout: no row tone stands 10 dB above the others.
    std::vector<float> s = Join({Silence(0.3), Dtmf("*07#"), Silence(0.3)});
    // The added tone has the default amplitude of Dtmf, so it is level with the 941 Hz row tone of
    // *, 0 and #, 0 dB apart. It also runs through the pauses and the silence.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += static_cast<float>(0.316 * std::sin(2 * std::numbers::pi * 852.0 * static_cast<double>(i) / 48000));
    EXPECT_TRUE(DecodeLevelSignals(s).empty());
}

TEST(LevelSignalDecoderTest, PiecesOfAnySizeDecodeAsTheWhole) {
    const std::vector<float> stream =
        Join({Silence(0.25), AppSounds().signals[2], Silence(0.73), AppSounds().signals[10], Silence(0.05)});
    const std::vector<LevelSignal> whole = DecodeLevelSignals(stream);
    ASSERT_EQ(whole.size(), 2u);
    // One sample is the smallest possible piece, 480 samples are 10 ms, and 7 and 4801 put the
    // cuts at ever new places within the tones.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{480}, size_t{4801}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        // A decoder carries what it has heard from one Push to the next, so each piece size starts
        // with a new one.
        Receiver::LevelSignalDecoder decoder;
        std::vector<LevelSignal> heard;
        for (size_t at = 0; at < stream.size(); at += piece) {
            const size_t n = std::min(piece, stream.size() - at);
            for (const LevelSignal& s : decoder.Push(std::span<const float>(stream.data() + at, n)))
                heard.push_back(s);
        }
        // Finish hands over what the decoder still holds back; only 50 ms of silence follow the
        // second signal, so leaving this out could lose it.
        for (const LevelSignal& s : decoder.Finish())
            heard.push_back(s);
        ASSERT_EQ(heard.size(), whole.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].level, whole[i].level);
            // Times must agree to within rounding, so they may not depend on where the stream was
            // cut.
            EXPECT_DOUBLE_EQ(heard[i].time, whole[i].time);
        }
    }
}

TEST(LevelSignalDecoderTest, TheAppsOtherSoundsMusicAndTalkAreNoSignal) {
    const Channel::AppSounds& sounds = AppSounds();
    EXPECT_TRUE(DecodeLevelSignals(sounds.mainTheme).empty()) << "the main theme, one whole loop";
    for (size_t i = 0; i < sounds.effects.size(); ++i) {
        SCOPED_TRACE("effect " + std::to_string(i));
        EXPECT_TRUE(DecodeLevelSignals(sounds.effects[i]).empty());
    }
    // These two are held to more than the effects above: ReadTones must find no single tone, where
    // DecodeLevelSignals need only find no complete signal. back() needs at least one effect.
    for (const std::vector<float>* mask : {&sounds.sendMask, &sounds.effects.back()})
        EXPECT_TRUE(Receiver::ReadTones(*mask).empty()) << "the companions hold no dial tone at all";
    EXPECT_TRUE(DecodeLevelSignals(Channel::MakeNoise(Channel::Noise::Babble, 10, 11)).empty()) << "talk";
    EXPECT_TRUE(DecodeLevelSignals(Channel::MakeNoise(Channel::Noise::Music, 10, 12)).empty()) << "music";
    EXPECT_TRUE(DecodeLevelSignals(Channel::MakeNoise(Channel::Noise::White, 5, 13)).empty()) << "hiss";
    EXPECT_TRUE(DecodeLevelSignals(Channel::NonSignalMix(sounds, 15, 14)).empty()) << "a room with the app in it";
}

} // namespace
