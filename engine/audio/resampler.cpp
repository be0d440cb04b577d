#include "engine/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

namespace Engine {

namespace {

constexpr int zeroCrossings = 16;    // one side of the kernel, in units of the cut-off period
constexpr int tableResolution = 512; // kernel table entries per zero crossing
constexpr double kaiserBeta = 8.0;   // about -80 dB side lobes
constexpr double cutoffFraction = 0.95;

// Modified Bessel function of the first kind, order 0 (power series; converges fast for beta ≤ 20).
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// The windowed sinc sampled from 0 to `zeroCrossings` (in cut-off units); symmetric, so one side.
const std::vector<double>& KernelTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(zeroCrossings * tableResolution + 2, 0.0);
        const double i0Beta = BesselI0(kaiserBeta);
        for (int i = 0; i <= zeroCrossings * tableResolution; ++i) {
            const double u = static_cast<double>(i) / tableResolution;
            const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
            const double r = u / zeroCrossings;
            const double window = BesselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
            t[i] = sinc * window;
        }
        return t; // the extra last entry stays 0 so interpolation at the edge needs no branch
    }();
    return table;
}

} // namespace

std::vector<float> ResampleInterleaved(std::span<const float> input, int channels, int fromRate, int toRate) {
    if (channels <= 0 || fromRate <= 0 || toRate <= 0)
        return {};
    const int64_t inFrames = static_cast<int64_t>(input.size()) / channels;
    if (fromRate == toRate)
        return std::vector<float>(input.begin(), input.begin() + inFrames * channels);

    const int64_t outFrames = (inFrames * toRate + fromRate / 2) / fromRate;
    std::vector<float> output(static_cast<size_t>(outFrames * channels), 0.0f);

    // Cut-off relative to the input's Nyquist frequency; below 1 when downsampling so nothing
    // above the output's Nyquist frequency folds back.
    const double cutoff = cutoffFraction * std::min(1.0, static_cast<double>(toRate) / fromRate);
    const double halfWidth = zeroCrossings / cutoff; // in input frames
    const int maxTaps = static_cast<int>(2 * std::ceil(halfWidth)) + 2;
    const auto& table = KernelTable();

    // Output frame n sits at input position n × from / to: integer part plus a fraction that takes
    // only to / gcd distinct values, so for the usual rates each phase's weights are made once.
    struct Phase {
        int firstOffset = 0; // first input frame, relative to the integer part
        int taps = 0;
        std::vector<float> weights;
    };
    // Fills `phase` in place; its vectors keep their capacity, so a phase made for every output
    // frame (rates whose phases do not repeat soon) allocates nothing after the first.
    std::vector<double> raw(static_cast<size_t>(maxTaps));
    const auto makePhase = [&](double fraction, Phase& phase) {
        phase.firstOffset = static_cast<int>(std::ceil(fraction - halfWidth));
        const int lastOffset = static_cast<int>(std::floor(fraction + halfWidth));
        phase.taps = std::min(lastOffset - phase.firstOffset + 1, maxTaps);
        phase.weights.resize(static_cast<size_t>(phase.taps));
        double sum = 0.0;
        for (int t = 0; t < phase.taps; ++t) {
            raw[t] = 0.0;
            const double u = std::abs(fraction - (phase.firstOffset + t)) * cutoff * tableResolution;
            const auto i = static_cast<size_t>(u);
            if (i + 1 < table.size())
                raw[t] = table[i] + (table[i + 1] - table[i]) * (u - static_cast<double>(i));
            sum += raw[t];
        }
        // Normalising by the kernel's sum keeps DC gain exactly 1 at every phase.
        for (int t = 0; t < phase.taps; ++t)
            phase.weights[t] = static_cast<float>(sum != 0.0 ? raw[t] / sum : 0.0);
    };

    constexpr int64_t maxCachedPhases = 4096;
    const int64_t step = std::gcd(fromRate, toRate);
    const int64_t phaseCount = toRate / step;
    std::vector<Phase> phases;
    if (phaseCount <= maxCachedPhases) {
        phases.resize(static_cast<size_t>(phaseCount));
        for (int64_t p = 0; p < phaseCount; ++p)
            makePhase(static_cast<double>(p * step) / toRate, phases[static_cast<size_t>(p)]);
    }
    Phase onTheFly;
    onTheFly.weights.reserve(static_cast<size_t>(maxTaps));

    std::vector<double> acc(static_cast<size_t>(channels));
    for (int64_t n = 0; n < outFrames; ++n) {
        const int64_t numerator = n * fromRate;
        const int64_t whole = numerator / toRate;
        const int64_t remainder = numerator % toRate;
        if (phases.empty())
            makePhase(static_cast<double>(remainder) / toRate, onTheFly);
        const Phase& phase = phases.empty() ? onTheFly : phases[static_cast<size_t>(remainder / step)];
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int t = 0; t < phase.taps; ++t) {
            const int64_t k = whole + phase.firstOffset + t;
            if (k < 0 || k >= inFrames)
                continue; // zero padding outside the clip
            const float* frame = input.data() + k * channels;
            const double w = phase.weights[t];
            for (int c = 0; c < channels; ++c)
                acc[c] += w * frame[c];
        }
        float* out = output.data() + n * channels;
        for (int c = 0; c < channels; ++c)
            out[c] = static_cast<float>(acc[c]);
    }
    return output;
}

} // namespace Engine
