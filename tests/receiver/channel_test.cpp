// The channel simulator, and the receiver through it: the send decoded through loudspeaker, rooms,
// noise, a clock that runs off, the companion and the main theme; and the simulator doing what it
// says (same seed same sound, the noise at the ratio asked for, the loudspeaker's band, the rooms).

#include "receiver/level_signal_decoder.h"
#include "tests/receiver/receiver_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ReceiverTesting;
using Channel::Noise;
using Channel::Room;
using Channel::SendSettings;

// Average power of the samples, summed in double so that long recordings keep their precision.
// Samples 0.3 and -0.3 give 0.09; an empty span gives 0 instead of dividing by zero.
double MeanSquare(std::span<const float> s) {
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

// One row of the table below. Settings a row doesn't name keep their SendSettings defaults, and
// the condition text labels any failure.
struct Case {
    const char* condition;
    SendSettings send;
};

TEST(ChannelTest, TheSendIsHeardThroughTheRoom) {
    const Case cases[] = {
        {"the loudspeaker alone, companion and theme playing", {.seed = 1, .level = 1}},
        {"without the theme", {.seed = 2, .level = 2, .mainTheme = false}},
        {"a small room", {.seed = 3, .level = 3, .room = Room::Small}},
        {"a living room, clock 1 % fast", {.seed = 4, .level = 23, .clockError = 0.01, .room = Room::LivingRoom}},
        {"a living room, clock 1 % slow", {.seed = 5, .level = 5, .clockError = -0.01, .room = Room::LivingRoom}},
        {"a classroom, clock 1 % slow", {.seed = 5, .level = 10, .clockError = -0.01, .room = Room::Classroom}},
        {"white noise at 10 dB", {.seed = 6, .level = 6, .noise = Noise::White, .snrDb = 10}},
        {"talk at 10 dB in a living room, clock 1 % slow",
         {.seed = 7, .level = 7, .clockError = -0.01, .room = Room::LivingRoom, .noise = Noise::Babble, .snrDb = 10}},
        {"music at 10 dB in a small room, clock 1 % fast",
         {.seed = 8, .level = 30, .clockError = 0.01, .room = Room::Small, .noise = Noise::Music, .snrDb = 10}},
        {"white noise at 0 dB", {.seed = 9, .level = 9, .noise = Noise::White, .snrDb = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const Channel::Heard heard = Channel::SimulateSend(AppSounds(), c.send);
        const std::vector<Receiver::LevelSignal> signals = Receiver::DecodeLevelSignals(heard.samples);
        // Exactly one signal may come out, so a companion, theme or noise mistaken for a second
        // one fails here. The assertion also guards the index into signals below.
        ASSERT_EQ(signals.size(), 1u);
        EXPECT_EQ(signals[0].level, c.send.level);
        // Early reflections and the tail pull the tones a little later.
        EXPECT_NEAR(signals[0].time, heard.signalTime, 0.015);
    }
}

TEST(ChannelTest, ASeedGivesTheSameSoundEveryTime) {
    const SendSettings send{.seed = 21, .level = 4, .clockError = 0.01, .room = Room::LivingRoom, .noise = Noise::Babble, .snrDb = 5};
    const Channel::Heard a = Channel::SimulateSend(AppSounds(), send);
    const Channel::Heard b = Channel::SimulateSend(AppSounds(), send);
    // Samples are compared exactly, without a tolerance: a seed has to fix every random choice in
    // the channel. The second half changes the seed alone, so a simulator that ignored it would
    // fail.
    EXPECT_EQ(a.samples, b.samples);
    SendSettings other = send;
    other.seed = 22;
    EXPECT_NE(Channel::SimulateSend(AppSounds(), other).samples, a.samples);
}

TEST(ChannelTest, TheNoiseIsAddedAtTheRatioAskedFor) {
    for (Noise noise : {Noise::White, Noise::Babble, Noise::Music}) {
        SCOPED_TRACE(Channel::NoiseName(noise));
        const std::vector<float> signal = Join({Silence(0.5), AppSounds().signals[0], Silence(0.5)});
        // Both settings share seed, level and room and differ only in the noise. Subtracting the
        // two results sample by sample therefore leaves just the noise that was added.
        const SendSettings quiet{.seed = 3, .level = 1, .room = Room::Small};
        SendSettings noisy = quiet;
        noisy.noise = noise;
        noisy.snrDb = 10;
        const std::vector<float> clean = Channel::ApplyChannel(signal, quiet);
        const std::vector<float> heard = Channel::ApplyChannel(signal, noisy, signal);
        ASSERT_EQ(clean.size(), heard.size());
        std::vector<float> added(heard.size());
        for (size_t i = 0; i < heard.size(); ++i)
            added[i] = heard[i] - clean[i];
        // The signal's mean square over its four 80 ms tones.
        const double signalPower = MeanSquare(clean) * static_cast<double>(clean.size()) / (4 * 3840);
        // Mean square times length is the total energy, and dividing by 4 * 3840 samples (80 ms is
        // 3840 samples at 48 kHz) spreads it over the tones alone. Otherwise the second of silence
        // around the signal would lower its power and the ratio would come out too small. The
        // noise is averaged over the whole recording; a power ratio of 10 reads as 10 dB.
        EXPECT_NEAR(10 * std::log10(signalPower / MeanSquare(added)), 10.0, 0.2);
    }
}

// Change in power from in to out, in decibels; half the amplitude gives about -6 dB. The same
// first quarter is skipped in both, 12000 of 48000 samples, so out must be at least that long.
double Gain(const std::vector<float>& in, const std::vector<float>& out) {
    // Away from the filters' start.
    const size_t from = in.size() / 4;
    return 10 * std::log10(MeanSquare(std::span(out).subspan(from)) / MeanSquare(std::span(in).subspan(from)));
}

TEST(ChannelTest, TheLoudspeakerKeepsItsBandAndTheClockStretchesTheSend) {
    const SendSettings speaker{.seed = 1};
    struct Band {
        double hz;
        double lo, hi; // dB
    };
    // Inside the band the level may move by half a decibel at most; 100 Hz must lose at least 30
    // dB and 12000 Hz at least 20 dB. The lower limit of -100 still catches an output of pure
    // silence, whose gain is minus infinity.
    for (const Band& b : {Band{100, -100, -30}, Band{1000, -0.5, 0.5}, Band{5000, -0.5, 0.5}, Band{12000, -100, -20}}) {
        SCOPED_TRACE(std::to_string(b.hz) + " Hz");
        std::vector<float> sine(48000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * b.hz * static_cast<double>(i) / 48000));
        const double gain = Gain(sine, Channel::ApplyChannel(sine, speaker));
        EXPECT_GE(gain, b.lo);
        EXPECT_LE(gain, b.hi);
    }
    // A sender 1 % fast: the signal's tones follow each other 1 % sooner.
    const SendSettings fast{.seed = 1, .clockError = 0.01, .loudspeaker = false};
    const std::vector<Receiver::DtmfTone> tones =
        Receiver::ReadTones(Channel::ApplyChannel(Join({Silence(0.2), AppSounds().signals[6]}), fast));
    // Index 6 holds the signal of level 7, hence the keys "*07#". Matching all four keys first
    // makes tones[3] valid below.
    ASSERT_EQ(Receiver::KeysOf(tones), "*07#");
    // First and fourth tone begin 0.360 s apart in the original, so about 0.3564 s is expected. An
    // unstretched signal would be off by 3.6 ms, beyond the 2 ms allowed.
    EXPECT_NEAR(tones[3].begin - tones[0].begin, 0.360 / 1.01, 0.002);
}

TEST(ChannelTest, EachRoomHasItsDirectSoundAboveTheRest) {
    struct RoomCase {
        Room room;
        double directAboveDb;
    };
    // The direct sound is the first sample of the response and counts as energy 1.0, with
    // everything after it summed as the rest. For 8 dB the rest must come to about 0.158, for 4 dB
    // about 0.398 and for 2 dB about 0.631.
    for (const RoomCase& r : {RoomCase{Room::Small, 8}, RoomCase{Room::LivingRoom, 4}, RoomCase{Room::Classroom, 2}}) {
        SCOPED_TRACE(Channel::RoomName(r.room));
        const std::vector<float> h = Channel::RoomResponse(r.room, 5);
        ASSERT_GT(h.size(), 1000u);
        double rest = 0;
        for (size_t i = 1; i < h.size(); ++i)
            rest += static_cast<double>(h[i]) * h[i];
        EXPECT_NEAR(10 * std::log10(1.0 / rest), r.directAboveDb, 0.1);
        EXPECT_NE(Channel::RoomResponse(r.room, 6), h) << "another seed, another room of the kind";
    }
    // No room is a single sample of 1, a response that passes sound through unchanged.
    EXPECT_EQ(Channel::RoomResponse(Room::None, 5), std::vector<float>{1.0f});
}

} // namespace
