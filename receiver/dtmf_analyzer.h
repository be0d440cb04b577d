#pragma once
// The first stage of the receiver: 48 kHz mono in, DTMF frames out. The input is low-passed and
// decimated to 8 kHz, a high-pass at 300 Hz drops hum and bass, and every 5 ms a 25.6 ms frame
// (205 samples) is measured with Goertzel filters at the eight dial-tone frequencies. Each frame
// then gets a key, or none, from the standard checks (DtmfChecks).

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Receiver {

/// The rate the receiver takes: 48 kHz mono (files and capture are brought to it).
inline constexpr int InputRate = 48000;
/// The rate the frames are measured at, and the decimation factor to it.
inline constexpr int AnalysisRate = 8000;
inline constexpr int Decimation = InputRate / AnalysisRate;
/// Frame length and hop at AnalysisRate: 25.6 ms frames every 5 ms.
inline constexpr int FrameSamples = 205;
inline constexpr int HopSamples = 40;
inline constexpr double FrameSeconds = static_cast<double>(FrameSamples) / AnalysisRate;
inline constexpr double HopSeconds = static_cast<double>(HopSamples) / AnalysisRate;

/// The dial-tone frequencies: four rows (low group) and four columns (high group), in Hz.
inline constexpr std::array<double, 4> RowFrequencies{697, 770, 852, 941};
inline constexpr std::array<double, 4> ColumnFrequencies{1209, 1336, 1477, 1633};
/// The keys by row and column: "123A", "456B", "789C", "*0#D".
inline constexpr char KeyLayout[] = "123A456B789C*0#D";

/// The row and column (0..3) of `key`; false for a character that is no DTMF key.
bool KeyPosition(char key, int& row, int& column);

/// The per-frame checks a key must pass. Levels are of a tone's peak amplitude, in dBFS.
struct DtmfChecks {
    /// Both the row and the column tone at least this loud.
    double floorDb = -50.0;
    /// The row and column tone within this many dB of each other (either way).
    double maxTwistDb = 12.0;
    /// Every other tone of a group this many dB below that group's strongest.
    double othersBelowDb = 5.0;
    /// The pair carries at least this share of the frame's energy (what is left is noise, music,
    /// speech, echo of other tones).
    double minShare = 0.45;
};

/// One measured frame.
struct DtmfFrame {
    /// Index of the frame since the stream began (one per HopSeconds).
    int64_t index = 0;
    /// Where the frame's window begins in the input, in seconds (filter delays taken out).
    double time = 0.0;
    /// Squared peak amplitude of each frequency: rows 0..3, then columns 0..3.
    std::array<double, 8> power{};
    /// Mean square of the frame (after the 300 Hz high-pass).
    double meanSquare = 0.0;
    /// The key the checks give, or 0.
    char key = 0;

    /// Squared amplitudes of `key`'s row plus column tone; 0 for no key.
    double PairPower(char key) const;
};

/// The key of a frame under `checks`, or 0. With `echoOf` set, the tones of that key (the one
/// heard just before) may still ring in the frame: they are left out of the "others below" check
/// and count with the pair's share of the energy, as long as they are not the strongest.
char ClassifyFrame(const DtmfFrame& frame, const DtmfChecks& checks, char echoOf = 0);

/// Streaming frame analyser; feed it any number of samples at a time.
class DtmfAnalyzer {
public:
    explicit DtmfAnalyzer(DtmfChecks checks = {});

    /// Feeds 48 kHz mono samples; `onFrame` is called for every frame they complete, in order.
    void Push(std::span<const float> samples, const std::function<void(const DtmfFrame&)>& onFrame);
    /// Forgets everything heard: the next sample is time 0 again.
    void Reset();

    const DtmfChecks& checks() const { return m_checks; }

private:
    void Analyse(const std::function<void(const DtmfFrame&)>& onFrame);

    DtmfChecks m_checks;
    // Decimating low-pass: the last taps() inputs, kept twice over so the window is contiguous.
    std::vector<float> m_history;
    size_t m_historyAt = 0;
    int m_phase = 0;
    int64_t m_inputCount = 0;
    // High-pass biquad state.
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    // The last FrameSamples analysis samples, circular, and how many came since the last frame.
    std::array<double, FrameSamples> m_frame{};
    size_t m_frameAt = 0;
    int64_t m_analysisCount = 0;
    int m_sinceFrame = 0;
    int64_t m_frameIndex = 0;
};

} // namespace Receiver
