/*
 * Feeds synthetic tones, a constant level and a four-sample buffer through ResampleInterleaved and
 * measures the result. The level checks leave out both ends of the output, so they judge the
 * settled middle only. The small buffer covers equal rates and a zero source rate.
 */
#include "engine/audio/resampler.h"

#include "audio_test_support.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace AudioTest;

namespace {

// The table mixes raising and lowering the rate, whole ratios such as 192000 to 48000 (4:1) and
// awkward ones such as 44100 to 48000 (147:160).
const struct RateCase {
    int from;
    int to;
} rateCases[] = {{44100, 48000}, {22050, 48000},  {8000, 48000},
                 {96000, 48000}, {192000, 48000}, {48000, 44100}};

TEST(Resampler, KeepsDurationLevelAndPitchAtEveryRatio) {
    for (const auto& c : rateCases) {
        SCOPED_TRACE(std::to_string(c.from) + " Hz -> " + std::to_string(c.to) + " Hz");
        const int frames = c.from / 2; // half a second
        const auto in = Sines(c.from, frames, {1000.0, 1500.0}, 0.8);
        const auto out = ResampleInterleaved(in, 2, c.from, c.to);
        const size_t outFrames = out.size() / 2;
        // Half a second in must give half a second out: 11025 frames at 22050 Hz become 24000 at
        // 48000 Hz.
        EXPECT_EQ(outFrames, static_cast<size_t>(c.to / 2));
        EXPECT_NEAR(EstimateFrequency(out, 2, 0, c.to, 500), 1000.0, 0.05);
        EXPECT_NEAR(EstimateFrequency(out, 2, 1, c.to, 500), 1500.0, 0.05);
        // A sine's RMS is its peak over the square root of two, here about 0.566.
        EXPECT_NEAR(Rms(out, 2, 0, 500, outFrames - 500), 0.8 / std::sqrt(2.0), 0.002);
    }
}

TEST(Resampler, PassesDirectCurrentUnchangedAwayFromTheEnds) {
    const std::vector<float> in(44100, 0.25f); // one second of mono
    const auto out = ResampleInterleaved(in, 1, 44100, 48000);
    ASSERT_EQ(out.size(), 48000u);
    for (size_t i = 100; i < out.size() - 100; ++i)
        ASSERT_NEAR(out[i], 0.25f, 1e-6) << "frame " << i;
}

TEST(Resampler, RemovesWhatTheLowerRateCannotCarry) {
    // A 30 kHz tone exists at 96 kHz but lies above 24 kHz; without band-limiting it would fold
    // back to 18 kHz at full level.
    const auto in = Sines(96000, 48000, {30000.0}, 0.8);
    const auto out = ResampleInterleaved(in, 1, 96000, 48000);
    ASSERT_EQ(out.size(), 24000u);
    EXPECT_LT(Rms(out, 1, 0, 100, out.size() - 100), 0.8 * 0.001); // below -60 dB
}

TEST(Resampler, SameRateIsACopy) {
    const std::vector<float> in = {0.1f, -0.2f, 0.3f, -0.4f};
    EXPECT_EQ(ResampleInterleaved(in, 2, 48000, 48000), in);
    EXPECT_TRUE(ResampleInterleaved(in, 2, 0, 48000).empty());
}

} // namespace
