/*
 * Push filters the input and keeps every sixth result in a ring of FrameSamples values; whenever a
 * hop is complete, Analyse measures that ring and ClassifyFrame picks the key. The filter and tone
 * tables are built once, on first use, and shared by all analyzers. Filter state, ring positions
 * and counters live in the analyzer between calls, so the stream may be split into blocks of any
 * size without changing the frames.
 */
#include "receiver/dtmf_analyzer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string_view>

namespace Receiver {

namespace {

// The decimating low-pass: windowed sinc (Blackman), 241 taps at 48 kHz, cut-off 2.5 kHz. It keeps
// 0..1.9 kHz flat and is about 74 dB down from 3.1 kHz on, so the send screen's sparkles (5–10 kHz)
// cannot fold onto the dial tones at 8 kHz.
constexpr int kTaps = 241;
// The low-pass delays by half its length: 120 input samples, or 2.5 ms, which Analyse subtracts
// from the frame time.
constexpr int kDelay = (kTaps - 1) / 2;
constexpr double kCutoffHz = 2500.0;
constexpr double kHighPassHz = 300.0;

const std::array<float, kTaps>& LowPass() {
    static const std::array<float, kTaps> taps = [] {
        std::array<double, kTaps> h{};
        const double fc = kCutoffHz / InputRate;
        double sum = 0;
        for (int i = 0; i < kTaps; ++i) {
            const int k = i - kDelay;
            // The middle tap takes the sinc's limit, because the formula would divide zero by zero
            // there.
            const double sinc = k == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * k) / (std::numbers::pi * k);
            const double a = 2 * std::numbers::pi * i / (kTaps - 1);
            const double window = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
            h[static_cast<size_t>(i)] = sinc * window;
            sum += h[static_cast<size_t>(i)];
        }
        // Dividing by the sum makes the taps add up to 1, so the passband keeps its level and
        // amplitudes need no correction for this filter.
        std::array<float, kTaps> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<float>(h[i] / sum);
        return out;
    }();
    return taps;
}

// A second-order Butterworth high-pass at 8 kHz.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

const Biquad& HighPass() {
    static const Biquad q = [] {
        const double w = 2 * std::numbers::pi * kHighPassHz / AnalysisRate;
        // alpha is sin(w) / 2Q, with the Butterworth Q of 1/√2.
        const double cw = std::cos(w), alpha = std::sin(w) / (2 * std::numbers::sqrt2 / 2);
        const double a0 = 1 + alpha;
        return Biquad{(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    }();
    return q;
}

struct Tone {
    double coefficient; // 2 cos(w)
    double scale;       // turns |X|² into the squared amplitude of the tone before the high-pass
};

const std::array<Tone, 8>& Tones() {
    static const std::array<Tone, 8> tones = [] {
        std::array<Tone, 8> out{};
        const Biquad& q = HighPass();
        for (size_t i = 0; i < 8; ++i) {
            const double f = i < 4 ? RowFrequencies[i] : ColumnFrequencies[i - 4];
            const double w = 2 * std::numbers::pi * f / AnalysisRate;
            const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
            // The high-pass's power gain at this tone. A sine of amplitude A gives |X| of about A
            // * FrameSamples / 2, so 4 / FrameSamples² turns |X|² into A², and dividing by the
            // gain undoes the high-pass.
            const double gain = std::norm((q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2));
            out[i] = {2 * std::cos(w), 4.0 / (static_cast<double>(FrameSamples) * FrameSamples * gain)};
        }
        return out;
    }();
    return tones;
}

double Db(double power) {
    // The lower limit turns zero power into -300 dB instead of minus infinity.
    return 10.0 * std::log10(std::max(power, 1e-30));
}

} // namespace

bool KeyPosition(char key, int& row, int& column) {
    // The layout is read row by row: '5' is at index 5, giving row 1 and column 1. When the key is
    // not found, row and column are left untouched.
    const size_t at = std::string_view(KeyLayout).find(key);
    if (key == 0 || at == std::string_view::npos)
        return false;
    row = static_cast<int>(at / 4);
    column = static_cast<int>(at % 4);
    return true;
}

double DtmfFrame::PairPower(char pairKey) const {
    int row = 0, column = 0;
    if (!KeyPosition(pairKey, row, column))
        return 0.0;
    return power[static_cast<size_t>(row)] + power[static_cast<size_t>(4 + column)];
}

char ClassifyFrame(const DtmfFrame& frame, const DtmfChecks& checks, char echoOf) {
    const auto strongest = [&](size_t first) {
        size_t best = first;
        for (size_t i = first; i < first + 4; ++i)
            if (frame.power[i] > frame.power[best])
                best = i;
        return best;
    };
    const size_t row = strongest(0), column = strongest(4);
    const double rowPower = frame.power[row], columnPower = frame.power[column];
    if (Db(rowPower) < checks.floorDb || Db(columnPower) < checks.floorDb)
        return 0;
    // The default 12 dB lets one tone have up to about 16 times the power of the other, which is 4
    // times its amplitude.
    if (std::abs(Db(rowPower) - Db(columnPower)) > checks.maxTwistDb)
        return 0;
    // Without an echo key both stay -1, which matches no tone index in the loop below.
    int echoRow = -1, echoColumn = -1;
    if (KeyPosition(echoOf, echoRow, echoColumn))
        echoColumn += 4;
    // As a power ratio: 5 dB gives about 0.32, so a row tone above 32% of the strongest row's
    // power rejects the frame.
    const double others = std::pow(10.0, -checks.othersBelowDb / 10.0);
    double echo = 0;
    for (size_t i = 0; i < 8; ++i) {
        if (i == row || i == column)
            continue;
        if (static_cast<int>(i) == echoRow || static_cast<int>(i) == echoColumn) {
            echo += frame.power[i];
            continue;
        }
        if (frame.power[i] > (i < 4 ? rowPower : columnPower) * others)
            return 0;
    }
    // A sine of squared amplitude p has a mean square of p / 2.
    if ((rowPower + columnPower + echo) / 2 < checks.minShare * frame.meanSquare)
        return 0;
    // column is an index into power, where columns start at 4: row 1 and column 5 give layout
    // index 5, the key '5'.
    return KeyLayout[row * 4 + (column - 4)];
}

DtmfAnalyzer::DtmfAnalyzer(DtmfChecks checks) : m_checks(checks), m_history(2 * kTaps, 0.0f) {}

void DtmfAnalyzer::Reset() {
    *this = DtmfAnalyzer(m_checks);
}

void DtmfAnalyzer::Push(std::span<const float> samples, const std::function<void(const DtmfFrame&)>& onFrame) {
    const std::array<float, kTaps>& h = LowPass();
    const Biquad& q = HighPass();
    for (float sample : samples) {
        // Each sample goes in twice, kTaps apart, so the last kTaps always lie side by side.
        m_history[m_historyAt] = sample;
        m_history[m_historyAt + kTaps] = sample;
        // m_historyAt now points at the oldest sample. It is at most 240, so a window of 241 ends
        // at index 481 at the latest, inside the doubled buffer.
        m_historyAt = (m_historyAt + 1) % kTaps;
        ++m_inputCount;
        // The low-pass is evaluated just for the samples that survive decimation; the others are
        // merely stored.
        if (++m_phase < Decimation)
            continue;
        m_phase = 0;
        const float* window = m_history.data() + m_historyAt; // oldest first
        double low = 0;
        for (int i = 0; i < kTaps; ++i)
            low += static_cast<double>(h[static_cast<size_t>(i)]) * window[i];
        const double high = q.b0 * low + q.b1 * m_x1 + q.b2 * m_x2 - q.a1 * m_y1 - q.a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = low;
        m_y2 = m_y1;
        m_y1 = high;
        m_frame[m_frameAt] = high;
        m_frameAt = (m_frameAt + 1) % FrameSamples;
        ++m_analysisCount;
        // The first frame comes at analysis sample 205, the next at 245, then 285, so neighbouring
        // frames share 165 samples.
        if (m_analysisCount >= FrameSamples && (m_analysisCount - FrameSamples) % HopSamples == 0)
            Analyse(onFrame);
    }
}

void DtmfAnalyzer::Analyse(const std::function<void(const DtmfFrame&)>& onFrame) {
    DtmfFrame frame;
    frame.index = m_frameIndex++;
    // Analysis sample j is made when input sample 6j + 5 arrives and stands for the input kDelay
    // samples earlier (the low-pass is symmetric).
    const int64_t first = m_analysisCount - FrameSamples;
    // The first frame has first = 0 and gets (5 - 120) / 48000, about -2.4 ms: a slightly negative
    // time is normal at the start.
    frame.time = static_cast<double>(first * Decimation + Decimation - 1 - kDelay) / InputRate;
    const std::array<Tone, 8>& tones = Tones();
    std::array<double, 8> s1{}, s2{};
    double sum = 0;
    for (int n = 0; n < FrameSamples; ++n) {
        // m_frameAt is the slot written next and so holds the oldest value; starting there reads
        // the ring in time order.
        const double x = m_frame[(m_frameAt + static_cast<size_t>(n)) % FrameSamples];
        sum += x * x;
        for (size_t i = 0; i < 8; ++i) {
            // Goertzel recursion: two running values per tone are enough to get that tone's power
            // after the loop, with no complex arithmetic.
            const double s0 = x + tones[i].coefficient * s1[i] - s2[i];
            s2[i] = s1[i];
            s1[i] = s0;
        }
    }
    for (size_t i = 0; i < 8; ++i)
        frame.power[i] = (s1[i] * s1[i] + s2[i] * s2[i] - tones[i].coefficient * s1[i] * s2[i]) * tones[i].scale;
    frame.meanSquare = sum / FrameSamples;
    // No echoOf is passed, so a ringing earlier key counts among the other tones here.
    frame.key = ClassifyFrame(frame, m_checks);
    onFrame(frame);
}

} // namespace Receiver
