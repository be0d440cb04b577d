#include "receiver/level_signal_decoder.h"

#include <algorithm>
#include <cmath>

namespace Receiver {

namespace {

constexpr int kSignalKeys = 4;

bool IsDigit(char key) {
    return key >= '0' && key <= '9';
}

double Db(double power) {
    return 10.0 * std::log10(std::max(power, 1e-30));
}

} // namespace

LevelSignalDecoder::LevelSignalDecoder(DecoderSettings settings)
    : m_settings(settings), m_analyzer(settings.checks) {
    const SignalTiming& t = m_settings.timing;
    const double period = t.toneSeconds + t.pauseSeconds;
    m_slots.period = std::max(1, static_cast<int>(std::lround(period / HopSeconds)));
    // Frames whose whole window lies inside the tone, and inside the pause after it.
    m_slots.toneFrames = std::max(1, static_cast<int>(std::floor((t.toneSeconds - FrameSeconds) / HopSeconds + 1e-9)) + 1);
    m_slots.gapFirst = static_cast<int>(std::ceil(t.toneSeconds / HopSeconds - 1e-9));
    m_slots.gapLast = static_cast<int>(std::floor((period - FrameSeconds) / HopSeconds + 1e-9));
    m_slots.pauseFrames = std::max(1, static_cast<int>(std::lround(t.pauseSeconds / HopSeconds)));
    if (m_slots.gapLast < m_slots.gapFirst) // a pause shorter than a frame: the frame centred on it
        m_slots.gapFirst = m_slots.gapLast =
            static_cast<int>(std::lround((t.toneSeconds + t.pauseSeconds / 2 - FrameSeconds / 2) / HopSeconds));
}

std::vector<LevelSignal> LevelSignalDecoder::Push(std::span<const float> samples) {
    std::vector<LevelSignal> out;
    m_analyzer.Push(samples, [&](const DtmfFrame& frame) { OnFrame(frame, out); });
    return out;
}

std::vector<LevelSignal> LevelSignalDecoder::Finish() {
    // Enough silence for the last candidates to be judged: one signal's length and a little more.
    const double seconds = kSignalKeys * (m_settings.timing.toneSeconds + m_settings.timing.pauseSeconds) + 0.2;
    const std::vector<float> silence(static_cast<size_t>(seconds * InputRate), 0.0f);
    std::vector<LevelSignal> out = Push(silence);
    if (m_pending) {
        out.push_back(Settle(*m_pending));
        m_pending.reset();
    }
    return out;
}

const DtmfFrame* LevelSignalDecoder::FrameAt(int64_t index) const {
    if (m_frames.empty() || index < m_frames.front().index || index > m_frames.back().index)
        return nullptr;
    return &m_frames[static_cast<size_t>(index - m_frames.front().index)];
}

void LevelSignalDecoder::OnFrame(const DtmfFrame& frame, std::vector<LevelSignal>& out) {
    m_frames.push_back(frame);
    const int64_t reach = static_cast<int64_t>(kSignalKeys - 1) * m_slots.period + m_slots.pauseFrames + m_slots.gapLast;
    // A candidate is judged once every frame it looks at has come.
    while (m_nextCandidate + reach <= frame.index) {
        const int64_t start = m_nextCandidate++;
        std::optional<Pending> found = Evaluate(start);
        if (found && (!m_pending || found->score > m_pending->score))
            m_pending = found;
        else if (found && found->score == m_pending->score && start == m_pending->lastStart + 1) {
            m_pending->lastStart = start;
            m_pending->lastTime = found->lastTime;
        }
        // The best of neighbouring candidates wins; they are the same signal a few frames apart.
        if (m_pending && start >= m_pending->start + m_slots.period / 4) {
            out.push_back(Settle(*m_pending));
            // Nothing that overlaps the signal heard can be another one.
            m_nextCandidate = std::max(m_nextCandidate, m_pending->start + reach);
            m_pending.reset();
        }
    }
    // Keep what the next candidate can still look at: back to the pause before its first slot.
    const int64_t keepFrom = m_nextCandidate - m_slots.period;
    while (!m_frames.empty() && m_frames.front().index < keepFrom)
        m_frames.pop_front();
}

std::optional<LevelSignalDecoder::Pending> LevelSignalDecoder::Evaluate(int64_t start) const {
    std::array<char, kSignalKeys> keys{};
    std::array<std::vector<const DtmfFrame*>, kSignalKeys> carriers; // the frames of each slot that carry its key
    int score = 0;
    for (int slot = 0; slot < kSignalKeys; ++slot) {
        const int64_t base = start + static_cast<int64_t>(slot) * m_slots.period;
        // The key before may still ring in the room at the start of a slot; it is no other key.
        const char echoOf = slot > 0 ? keys[static_cast<size_t>(slot - 1)] : 0;
        // The slot's key: the checks on the slot's frames taken together (their powers averaged),
        // which noise and echo sway far less than any one frame.
        DtmfFrame together;
        int present = 0;
        for (int f = 0; f < m_slots.toneFrames; ++f)
            if (const DtmfFrame* frame = FrameAt(base + f)) {
                for (size_t i = 0; i < 8; ++i)
                    together.power[i] += frame->power[i];
                together.meanSquare += frame->meanSquare;
                ++present;
            }
        for (double& p : together.power)
            p /= std::max(1, present);
        together.meanSquare /= std::max(1, present);
        const char key = present > 0 ? ClassifyFrame(together, m_settings.checks, echoOf) : 0;
        const bool fits = slot == 0 ? key == '*' : slot == kSignalKeys - 1 ? key == '#' : IsDigit(key);
        if (!fits)
            return std::nullopt;
        // Frame by frame: the ones whose strongest row and column are the key's carry it; at most a
        // few may pass the checks as another key.
        int row = 0, column = 0;
        KeyPosition(key, row, column);
        std::vector<char> heard(static_cast<size_t>(m_slots.toneFrames), 0);
        int stray = 0;
        for (int f = 0; f < m_slots.toneFrames; ++f) {
            const DtmfFrame* frame = FrameAt(base + f);
            if (!frame)
                continue;
            const auto top = [&](size_t first) {
                return static_cast<int>(std::max_element(frame->power.begin() + static_cast<long>(first),
                                                         frame->power.begin() + static_cast<long>(first) + 4) -
                                        frame->power.begin() - static_cast<long>(first));
            };
            if (top(0) == row && top(4) == column)
                heard[static_cast<size_t>(f)] = key;
            else if (const char other = ClassifyFrame(*frame, m_settings.checks, echoOf); other != 0 && other != key)
                ++stray;
        }
        if (stray > m_settings.maxStrayFrames)
            return std::nullopt;
        // Held: frames that carry the key at no less than half the slot's strongest power. A frame
        // that holds only part of a short tone can still pass the checks, but weaker.
        std::vector<const DtmfFrame*>& carrying = carriers[static_cast<size_t>(slot)];
        double peak = 0;
        for (int f = 0; f < m_slots.toneFrames; ++f)
            if (heard[static_cast<size_t>(f)] == key) {
                carrying.push_back(FrameAt(base + f));
                peak = std::max(peak, carrying.back()->PairPower(key));
            }
        const int held = static_cast<int>(std::count_if(carrying.begin(), carrying.end(),
                                                        [&](const DtmfFrame* f) { return f->PairPower(key) >= peak / 2; }));
        if (carrying.empty() || held < m_settings.minHeldFrames)
            return std::nullopt;
        keys[static_cast<size_t>(slot)] = key;
        score += held;
    }
    // The pauses. The "*" rises out of its pause; a key that follows another rises out of the pause
    // in the tones it does not share with the key before (which rings on in a room's echo); the
    // same key twice falls away in the pause between; and the "#" falls away after its pause,
    // where the echo has had 40 ms more to die down. Frames from before the stream began count
    // as silence.
    struct ToneSet {
        std::array<size_t, 2> tone{};
        size_t count = 0;
    };
    const auto tonesOf = [](char key, char neighbour) {
        int row = 0, column = 0, nRow = -1, nColumn = -1;
        KeyPosition(key, row, column);
        KeyPosition(neighbour, nRow, nColumn);
        ToneSet set;
        if (row != nRow)
            set.tone[set.count++] = static_cast<size_t>(row);
        if (column != nColumn)
            set.tone[set.count++] = static_cast<size_t>(4 + column);
        if (set.count == 0) // the same key on both sides: the pause parts them
            set = {{static_cast<size_t>(row), static_cast<size_t>(4 + column)}, 2};
        return set;
    };
    const auto power = [](const DtmfFrame* frame, const ToneSet& set) {
        double p = 0;
        for (size_t i = 0; i < set.count; ++i)
            p += frame ? frame->power[set.tone[i]] : 0.0;
        return p;
    };
    const auto fallsIn = [&](int64_t gapBase, int slot, char neighbour) {
        const char key = keys[static_cast<size_t>(slot)];
        const ToneSet tones = tonesOf(key, neighbour);
        std::vector<double> levels;
        for (const DtmfFrame* f : carriers[static_cast<size_t>(slot)])
            levels.push_back(power(f, tones));
        std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
        const double level = levels[levels.size() / 2];
        double least = -1;
        for (int f = m_slots.gapFirst; f <= m_slots.gapLast; ++f) {
            const double p = power(FrameAt(gapBase + f), tones);
            least = least < 0 ? p : std::min(least, p);
        }
        return Db(level) - Db(least) >= m_settings.gapDropDb;
    };
    const auto slotBase = [&](int slot) { return start + static_cast<int64_t>(slot) * m_slots.period; };
    if (!fallsIn(slotBase(-1), 0, 0))
        return std::nullopt;
    for (int slot = 1; slot < kSignalKeys; ++slot) {
        const char before = keys[static_cast<size_t>(slot - 1)];
        const bool same = before == keys[static_cast<size_t>(slot)];
        if (!fallsIn(slotBase(slot - 1), slot, before) || (same && !fallsIn(slotBase(slot - 1), slot - 1, before)))
            return std::nullopt;
    }
    if (!fallsIn(slotBase(kSignalKeys - 1) + m_slots.pauseFrames, kSignalKeys - 1, 0))
        return std::nullopt;
    const int level = (keys[1] - '0') * 10 + (keys[2] - '0');
    if (level < 1)
        return std::nullopt;
    const DtmfFrame* first = FrameAt(start);
    const double time = first ? first->time : static_cast<double>(start) * HopSeconds;
    return Pending{start, start, score, time, LevelSignal{level, time}};
}

LevelSignal LevelSignalDecoder::Settle(const Pending& pending) const {
    // Candidates a frame or two early or late score alike; the middle of them lines the slots up
    // with the tones, whose first frames begin where the slot's frames, centred in the tone, do.
    const double spanned = (m_slots.toneFrames - 1) * HopSeconds + FrameSeconds;
    const double middle = (pending.signal.time + pending.lastTime) / 2;
    LevelSignal signal = pending.signal;
    signal.time = middle - (m_settings.timing.toneSeconds - spanned) / 2;
    // A room's echo draws that middle later; the "*" begins where its pair rises through half
    // its amplitude in the slot, which the direct sound alone decides. The window then holds
    // half the tone.
    const int64_t first = (pending.start + pending.lastStart) / 2;
    std::vector<double> powers;
    for (int f = 0; f < m_slots.toneFrames; ++f)
        if (const DtmfFrame* frame = FrameAt(first + f))
            powers.push_back(frame->PairPower('*'));
    if (!powers.empty()) {
        std::nth_element(powers.begin(), powers.begin() + static_cast<long>(powers.size() / 2), powers.end());
        const double level = powers[powers.size() / 2];
        const DtmfFrame* before = nullptr;
        for (int64_t f = first - m_slots.period / 3; f <= first + m_slots.toneFrames / 2; ++f) {
            const DtmfFrame* frame = FrameAt(f);
            if (!frame)
                continue;
            if (frame->PairPower('*') >= level / 4) {
                if (before) {
                    const double a = std::sqrt(before->PairPower('*') / level), b = std::sqrt(frame->PairPower('*') / level);
                    const double share = b > a ? std::clamp((0.5 - a) / (b - a), 0.0, 1.0) : 1.0;
                    signal.time = before->time + (frame->time - before->time) * share + FrameSeconds / 2 -
                                  m_settings.timing.fadeSeconds / 2;
                }
                break;
            }
            before = frame;
        }
    }
    // The first frame of a stream begins a little before its first sample (the filter delay).
    signal.time = std::max(0.0, signal.time);
    return signal;
}

std::vector<LevelSignal> DecodeLevelSignals(std::span<const float> samples, DecoderSettings settings) {
    LevelSignalDecoder decoder(settings);
    std::vector<LevelSignal> out = decoder.Push(samples);
    for (const LevelSignal& s : decoder.Finish())
        out.push_back(s);
    return out;
}

std::vector<DtmfTone> ReadTones(std::span<const float> samples, DtmfChecks checks) {
    std::vector<DtmfFrame> frames;
    DtmfAnalyzer analyzer(checks);
    // Silence around the clip, so a tone at its very start or end has frames on both sides.
    const double lead = 2 * FrameSeconds;
    const auto keep = [&](const DtmfFrame& f) {
        frames.push_back(f);
        frames.back().time -= lead;
    };
    const std::vector<float> silence(static_cast<size_t>(lead * InputRate), 0.0f);
    analyzer.Push(silence, keep);
    analyzer.Push(samples, keep);
    analyzer.Push(silence, keep);

    std::vector<DtmfTone> tones;
    size_t at = 0;
    while (at < frames.size()) {
        if (frames[at].key == 0) {
            ++at;
            continue;
        }
        const char key = frames[at].key;
        size_t end = at + 1; // one past the run's last frame with the key
        for (size_t next = at + 1; next < frames.size(); ++next) {
            if (frames[next].key == key)
                end = next + 1;
            else if (frames[next].key != 0 || next > end) // another key, or a second frame without one
                break;
        }
        // Around a run the tone is partly in the window; it begins where half the window holds it,
        // which is where its pair falls to half its amplitude (-6 dB). Look one frame past the run.
        double peak = 0;
        for (size_t f = at; f < end; ++f)
            peak = std::max(peak, frames[f].PairPower(key));
        const size_t lo = at > 0 ? at - 1 : 0, hi = std::min(frames.size(), end + 1);
        size_t first = end, last = at;
        for (size_t f = lo; f < hi; ++f)
            if (frames[f].PairPower(key) >= peak / 4) {
                first = std::min(first, f);
                last = std::max(last, f);
            }
        // The amplitude grows with the share of the window the tone fills, so the half-amplitude
        // point lies between the frames around it in proportion.
        const auto amplitude = [&](size_t f) { return std::sqrt(frames[f].PairPower(key) / peak); };
        const auto crossing = [&](size_t outside, size_t inside) {
            const double a = amplitude(outside), b = amplitude(inside);
            const double share = b > a ? std::clamp((0.5 - a) / (b - a), 0.0, 1.0) : 1.0;
            return frames[outside].time + (frames[inside].time - frames[outside].time) * share;
        };
        DtmfTone tone;
        tone.key = key;
        tone.begin = (first > 0 ? crossing(first - 1, first) : frames[first].time) + FrameSeconds / 2;
        tone.end = (last + 1 < frames.size() ? crossing(last + 1, last) : frames[last].time) + FrameSeconds / 2;
        int row = 0, column = 0;
        KeyPosition(key, row, column);
        std::vector<double> rows, columns;
        for (size_t f = at; f < end; ++f)
            if (frames[f].key == key && frames[f].PairPower(key) >= 0.8 * peak) {
                rows.push_back(frames[f].power[static_cast<size_t>(row)]);
                columns.push_back(frames[f].power[static_cast<size_t>(4 + column)]);
            }
        const auto median = [](std::vector<double>& v) {
            std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        tone.rowDb = Db(median(rows));
        tone.columnDb = Db(median(columns));
        tones.push_back(tone);
        at = end;
    }
    return tones;
}

std::string KeysOf(const std::vector<DtmfTone>& tones) {
    std::string keys;
    for (const DtmfTone& t : tones)
        keys += t.key;
    return keys;
}

} // namespace Receiver
