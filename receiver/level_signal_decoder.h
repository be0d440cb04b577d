#pragma once
// The level signals as a receiver hears them: "*", the level as two digits, "#", each key an 80 ms
// dial tone, 40 ms apart (the timing the sound generator sends them with). A signal counts only
// whole and on time: four tones in their four slots, each held for most of its slot, each falling
// away in the gaps before and after it.

#include "receiver/dtmf_analyzer.h"
#include "tools/sounds/synth.h"

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Receiver {

/// The timing of a level signal, tone and pause lengths in seconds; by default the timing the
/// app's signals are made with.
struct SignalTiming {
    double toneSeconds = Sounds::SignalToneSeconds;
    double pauseSeconds = Sounds::SignalPauseSeconds;
    /// Each tone fades in over this long (a raised cosine), so it reaches half its amplitude
    /// half-way through.
    double fadeSeconds = 0.004;
};

/// What a decoder accepts.
struct DecoderSettings {
    DtmfChecks checks;
    SignalTiming timing;
    /// Frames of a slot that must carry its key (of the slot's frames that lie wholly inside the
    /// tone: 11 for 80 ms tones). 5 frames span 46 ms of tone.
    int minHeldFrames = 5;
    /// Frames of a slot that may carry another key.
    int maxStrayFrames = 2;
    /// How far below its level in the slot a key must be in a pause: before the "*", before a key
    /// in the tones it does not share with the key before, between two equal keys, after the "#".
    double gapDropDb = 3.0;
};

/// One level signal heard.
struct LevelSignal {
    /// The level, 1..99.
    int level = 0;
    /// Where the signal's first tone ("*") begins in the stream, in seconds.
    double time = 0.0;
};

/// One tone read from a clip: a stretch of frames holding the same key.
struct DtmfTone {
    char key = 0;
    /// Begin and end, in seconds, where the tone is at least half its amplitude.
    double begin = 0.0, end = 0.0;
    /// The row and the column tone's peak amplitude, dBFS.
    double rowDb = 0.0, columnDb = 0.0;
};

/// Streaming decoder of level signals. Feed it the stream in pieces of any size; it reports each
/// signal once, about 0.5 s after the signal began.
class LevelSignalDecoder {
public:
    explicit LevelSignalDecoder(DecoderSettings settings = {});

    /// Feeds 48 kHz mono samples; returns the signals they completed, in order.
    std::vector<LevelSignal> Push(std::span<const float> samples);
    /// Ends the stream (as if silence followed) and returns the signals still waiting.
    std::vector<LevelSignal> Finish();

    const DecoderSettings& settings() const { return m_settings; }

private:
    struct Slots {
        int period = 0;    // frames from one tone's slot to the next
        int toneFrames = 0;
        int gapFirst = 0, gapLast = 0; // frames after a slot's start that lie wholly in its pause
        int pauseFrames = 0;           // the pause's length
    };
    struct Pending {
        int64_t start = 0, lastStart = 0; // the run of neighbouring candidates with the best score
        int score = 0;
        double lastTime = 0.0;
        LevelSignal signal;
    };

    void OnFrame(const DtmfFrame& frame, std::vector<LevelSignal>& out);
    /// The pending signal, its time taken from the middle of its best candidates.
    LevelSignal Settle(const Pending& pending) const;
    /// The candidate whose first slot starts at frame `start`: its score and signal, if it holds.
    std::optional<Pending> Evaluate(int64_t start) const;
    const DtmfFrame* FrameAt(int64_t index) const;

    DecoderSettings m_settings;
    Slots m_slots;
    DtmfAnalyzer m_analyzer;
    std::deque<DtmfFrame> m_frames;
    int64_t m_nextCandidate = 0;
    std::optional<Pending> m_pending;
};

/// Every level signal in a whole clip of 48 kHz mono samples.
std::vector<LevelSignal> DecodeLevelSignals(std::span<const float> samples, DecoderSettings settings = {});

/// The tones of a whole clip, in order: runs of frames with the same key (a single frame without a
/// key inside a run is bridged).
std::vector<DtmfTone> ReadTones(std::span<const float> samples, DtmfChecks checks = {});

/// The keys of `tones`, as a string ("*01#").
std::string KeysOf(const std::vector<DtmfTone>& tones);

} // namespace Receiver
