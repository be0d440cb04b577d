#pragma once
// Sample-rate conversion for clips that are not recorded at the mixer's rate.

#include <span>
#include <vector>

namespace Engine {

/// Converts interleaved PCM of `channels` channels from `fromRate` to `toRate` with a Kaiser-windowed
/// sinc filter (16 zero crossings each side, cut-off at 95 % of the lower Nyquist frequency, so
/// downsampling is band-limited). The result has round(frames × toRate / fromRate) frames; the
/// first frames line up, the input is zero-padded past its ends, and DC gain is 1 away from the ends.
/// The work per output frame is about 2 × 16 / cut-off taps (34 when upsampling) and never needs an
/// allocation; rates whose phases repeat within 4096 frames have their weights made once. Callers
/// keep the ratio bounded: clips are refused outside 8 to 192 kHz, so at most about 140 taps.
std::vector<float> ResampleInterleaved(std::span<const float> input, int channels, int fromRate, int toRate);

} // namespace Engine
