#include "tools/sounds/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace Sounds {

namespace {

constexpr double Pi = std::numbers::pi;

/// splitmix64: a fixed sequence, so the sparkles come out the same on every run.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    /// Uniform in [0, 1).
    double Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    uint64_t state;
};

size_t Frames(double seconds) {
    return static_cast<size_t>(std::llround(seconds * SampleRate));
}

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/// 0 → 1 along a raised cosine over `seconds`: an attack without a click.
double Rise(double t, double seconds) {
    if (t <= 0)
        return 0;
    if (t >= seconds)
        return 1;
    return 0.5 - 0.5 * std::cos(Pi * t / seconds);
}

/// A buffer that sounds are added into; with `wrap` the end runs on at the start (a loop).
struct Track {
    std::vector<double> samples;
    bool wrap = false;

    explicit Track(double seconds, bool loops = false) : samples(Frames(seconds)), wrap(loops) {}

    void Add(size_t index, double value) {
        if (wrap)
            samples[index % samples.size()] += value;
        else if (index < samples.size())
            samples[index] += value;
    }
};

/// One sine partial of a struck tone: frequency ratio, amplitude and decay time constant.
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};

/// A struck or plucked tone: partials decaying exponentially after a raised-cosine attack, faded
/// to silence over its last `release` seconds.
void AddStruck(Track& track, double start, double frequency, double gain, std::span<const Partial> partials,
               double attack, double length, double release) {
    const size_t first = Frames(start);
    const size_t count = Frames(length);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        double v = 0;
        for (const Partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * Pi * frequency * p.ratio * t);
        const double tail = std::min(1.0, (length - t) / release);
        track.Add(first + i, gain * Rise(t, attack) * Rise(tail, 1.0) * v);
    }
}

/// A held tone: a sine pair a hair apart (a slow, gentle beating) with a quiet octave, rising over
/// `attack`, holding, and falling over `release` after `hold` seconds.
void AddPad(Track& track, double start, double frequency, double gain, double attack, double hold,
            double release) {
    const size_t first = Frames(start);
    const size_t count = Frames(hold + release);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double envelope = Rise(t, attack) * (t < hold ? 1.0 : 1.0 - Rise(t - hold, release));
        const double v = std::sin(2 * Pi * (frequency - 0.35) * t) +
                         std::sin(2 * Pi * (frequency + 0.35) * t) +
                         0.15 * std::sin(2 * Pi * 2 * frequency * t);
        track.Add(first + i, gain * envelope * v);
    }
}

/// A sparkle grain: a sine under a Hann window. The window's spectrum falls off steeply, so a
/// grain's energy stays within a narrow band around its frequency.
void AddGrain(Track& track, double start, double frequency, double amplitude, double seconds) {
    const size_t first = Frames(start);
    const size_t count = Frames(seconds);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double w = std::sin(Pi * t / seconds);
        track.Add(first + i, amplitude * w * w * std::sin(2 * Pi * frequency * t));
    }
}

/// Scales `samples` so their largest magnitude is `peak`.
void NormalisePeak(std::vector<double>& samples, double peak) {
    double largest = 0;
    for (double v : samples)
        largest = std::max(largest, std::abs(v));
    if (largest > 0)
        for (double& v : samples)
            v *= peak / largest;
}

/// Scales `samples` so their loudest 50 ms stretch has the root-mean-square level `rms`.
void NormaliseLoudest(std::vector<double>& samples, double rms) {
    const size_t window = Frames(0.050);
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += samples[i] * samples[i];
        if (i >= window)
            sum -= samples[i - window] * samples[i - window];
        if (i + 1 >= window)
            loudest = std::max(loudest, sum / static_cast<double>(window));
    }
    if (loudest > 0)
        for (double& v : samples)
            v *= rms / std::sqrt(loudest);
}

std::vector<float> ToFloat(const std::vector<double>& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i]);
    return out;
}

double Decibels(double db) {
    return std::pow(10.0, db / 20.0);
}

// A soft vibraphone-like timbre: the fundamental rings, the fourth partial gives the strike.
constexpr std::array<Partial, 3> kChime{{{1.0, 1.0, 0.55}, {2.0, 0.10, 0.20}, {4.0, 0.12, 0.07}}};
// A music-box pluck for the theme's melody.
constexpr std::array<Partial, 3> kPluck{{{1.0, 1.0, 0.70}, {2.0, 0.12, 0.25}, {3.0, 0.05, 0.12}}};
// A warm, round bass.
constexpr std::array<Partial, 2> kBass{{{1.0, 1.0, 0.90}, {2.0, 0.25, 0.40}}};
// A small wooden knock for the snap: a short fundamental and a fast-dying fourth partial.
constexpr std::array<Partial, 2> kKnock{{{1.0, 1.0, 0.09}, {3.93, 0.25, 0.025}}};

/// The button tap: a short, rounded "boop" that glides down from 920 Hz to 620 Hz.
std::vector<float> Tap() {
    Track track(0.14);
    double phase = 0;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double frequency = 620 + 300 * std::exp(-t / 0.012);
        phase += 2 * Pi * frequency / SampleRate;
        const double tail = std::min(1.0, (0.14 - t) / 0.02);
        track.samples[i] = Rise(t, 0.003) * std::exp(-t / 0.030) * Rise(tail, 1.0) *
                           (std::sin(phase) + 0.18 * std::sin(2 * phase));
    }
    NormalisePeak(track.samples, Decibels(-16));
    return ToFloat(track.samples);
}

/// The popup alert: two soft chimes a fourth apart, E5 then A5.
std::vector<float> Alert() {
    Track track(1.1);
    AddStruck(track, 0.00, Midi(76), 0.8, kChime, 0.005, 1.1, 0.15);
    AddStruck(track, 0.16, Midi(81), 1.0, kChime, 0.005, 0.94, 0.15);
    NormalisePeak(track.samples, Decibels(-13));
    return ToFloat(track.samples);
}

/// A piece snapping into its niche: a wooden knock on D5 over a soft low thump.
std::vector<float> Snap() {
    Track track(0.30);
    AddStruck(track, 0.0, Midi(74), 1.0, kKnock, 0.0015, 0.30, 0.05);
    static constexpr std::array<Partial, 1> thump{{{1.0, 1.0, 0.02}}};
    AddStruck(track, 0.0, 180, 0.35, thump, 0.0015, 0.12, 0.03);
    NormalisePeak(track.samples, Decibels(-14));
    return ToFloat(track.samples);
}

/// A finished level: a rising arpeggio C5 E5 G5 C6 whose top note rings on.
std::vector<float> LevelComplete() {
    Track track(2.0);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.11 * i;
        AddStruck(track, start, Midi(notes[i]), i == 3 ? 1.0 : 0.75, kChime, 0.004, 2.0 - start, 0.3);
    }
    NormalisePeak(track.samples, Decibels(-12));
    return ToFloat(track.samples);
}

// The sparkles' pitches: E8, G8, A8, C9, D9 (a pentatonic set), all well above 4 kHz.
constexpr std::array<double, 5> kSparkle{5274.04, 6271.93, 7040.00, 8372.02, 9397.27};

/// The finished level's companion: a burst of high sparkles that thins out, all of its energy
/// above 4 kHz, so a signal played beside it is untouched.
std::vector<float> LevelCompleteMask() {
    Track track(1.6);
    Random random(0x5EED0001);
    for (int i = 0; i < 48; ++i) {
        const double u = random.Next();
        const double start = 1.4 * u * u; // denser at the start
        const double frequency = kSparkle[static_cast<size_t>(random.Next() * kSparkle.size())] *
                                 (1.0 + random.Between(-0.004, 0.004));
        const double seconds = random.Between(0.030, 0.070);
        const double amplitude = random.Between(0.5, 1.0) * std::exp(-start / 0.7);
        AddGrain(track, start, frequency, amplitude, seconds);
    }
    NormaliseLoudest(track.samples, Decibels(-24));
    return ToFloat(track.samples);
}

/// The send screen's companion: a shimmer whose sparkles rise from about 5 kHz to 10.5 kHz as the
/// shape flies off, all of its energy above 4 kHz.
std::vector<float> SendMask() {
    Track track(1.0);
    Random random(0x5EED0002);
    for (int i = 0; i < 40; ++i) {
        const double start = 0.85 * i / 40.0 + random.Between(0.0, 0.02);
        const double rise = start / 0.85;
        const double frequency = 5200 * std::pow(2.0, rise) * (1.0 + random.Between(-0.04, 0.04));
        const double seconds = random.Between(0.025, 0.045);
        const double amplitude = random.Between(0.6, 1.0) * Rise(start, 0.15) * std::exp(-start / 0.6);
        AddGrain(track, start, frequency, amplitude, seconds);
    }
    NormaliseLoudest(track.samples, Decibels(-24));
    return ToFloat(track.samples);
}

/// The main theme: eight bars at 88 beats a minute (C Am F G C Am Dm G) with a music-box melody,
/// a soft pad and a round bass. Notes that ring past the end are folded onto the start, so the
/// loop joins without a seam.
std::vector<float> MainTheme() {
    constexpr double beat = 60.0 / 88.0;
    constexpr int beats = 32;
    Track track(beats * beat, /*loops=*/true);

    struct Note {
        double beat;
        int midi;
        double beats;
    };
    static constexpr Note melody[] = {
        {0, 76, 1},    {1, 79, 1},      {2, 81, 0.5}, {2.5, 79, 0.5}, {3, 76, 1}, // C
        {4, 72, 1},    {5, 76, 1},      {6, 74, 1.5}, {7.5, 72, 0.5},             // Am
        {8, 69, 1},    {9, 72, 1},      {10, 74, 1},  {11, 72, 1},                // F
        {12, 74, 1.5}, {13.5, 76, 0.5}, {14, 74, 1},  {15, 67, 1},                // G
        {16, 76, 1},   {17, 79, 1},     {18, 81, 1},  {19, 84, 1},                // C
        {20, 81, 1},   {21, 79, 1},     {22, 76, 2},                              // Am
        {24, 77, 1},   {25, 76, 1},     {26, 74, 1},  {27, 69, 1},                // Dm
        {28, 71, 1},   {29, 74, 1},     {30, 79, 2},                              // G
    };
    for (const Note& n : melody) {
        const double length = std::min(n.beats * beat + 0.6, 2.5);
        AddStruck(track, n.beat * beat, Midi(n.midi), 0.30, kPluck, 0.006, length, 0.25);
    }

    static constexpr std::array<std::array<int, 3>, 8> chords{{{60, 64, 67},
                                                               {57, 60, 64},
                                                               {57, 60, 65},
                                                               {55, 59, 62},
                                                               {60, 64, 67},
                                                               {57, 60, 64},
                                                               {57, 62, 65},
                                                               {55, 59, 62}}};
    static constexpr std::array<int, 8> roots{48, 45, 41, 43, 48, 45, 50, 43};
    for (int bar = 0; bar < 8; ++bar) {
        const double start = bar * 4 * beat;
        for (int note : chords[static_cast<size_t>(bar)])
            AddPad(track, start, Midi(note), 0.045, 0.8, 4 * beat, 1.0);
        for (int half = 0; half < 2; ++half)
            AddStruck(track, start + half * 2 * beat, Midi(roots[static_cast<size_t>(bar)]), 0.22, kBass,
                      0.015, 1.3, 0.3);
    }
    NormalisePeak(track.samples, Decibels(-14));
    return ToFloat(track.samples);
}

} // namespace

bool DtmfFrequencies(char key, double& low, double& high) {
    static constexpr std::array<double, 4> rows{697, 770, 852, 941};
    static constexpr std::array<double, 4> columns{1209, 1336, 1477, 1633};
    static constexpr std::string_view layout = "123A456B789C*0#D";
    const size_t at = layout.find(key);
    if (at == std::string_view::npos)
        return false;
    low = rows[at / 4];
    high = columns[at % 4];
    return true;
}

std::string LevelSignalKeys(int level) {
    std::string keys = "*";
    keys += static_cast<char>('0' + (level / 10) % 10);
    keys += static_cast<char>('0' + level % 10);
    keys += '#';
    return keys;
}

std::vector<float> DtmfSignal(std::string_view keys) {
    const size_t tone = Frames(SignalToneSeconds);
    const size_t pause = Frames(SignalPauseSeconds);
    const size_t edge = Frames(0.004);
    std::vector<float> out;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k > 0)
            out.insert(out.end(), pause, 0.0f);
        double low = 0, high = 0;
        if (!DtmfFrequencies(keys[k], low, high)) {
            out.insert(out.end(), tone, 0.0f);
            continue;
        }
        for (size_t i = 0; i < tone; ++i) {
            const double t = static_cast<double>(i) / SampleRate;
            const double fromEdge = static_cast<double>(std::min(i, tone - 1 - i));
            const double envelope = Rise(fromEdge, static_cast<double>(edge));
            const double v = std::sin(2 * Pi * low * t) + std::sin(2 * Pi * high * t);
            out.push_back(static_cast<float>(SignalToneAmplitude * envelope * v));
        }
    }
    return out;
}

/// A piece let go over a niche of another kind: two soft, low "boops", the second lower ("not
/// there"), quieter than the tap.
std::vector<float> Nudge() {
    Track track(0.34);
    double phase = 0;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const bool second = t >= 0.15;
        const double local = second ? t - 0.15 : t;
        const double base = second ? 300 : 380;
        const double frequency = base + 60 * std::exp(-local / 0.02);
        phase += 2 * Pi * frequency / SampleRate;
        const double length = second ? 0.19 : 0.14;
        const double tail = std::min(1.0, std::max(0.0, (length - local) / 0.03));
        track.samples[i] = Rise(local, 0.004) * std::exp(-local / 0.05) * tail *
                           (std::sin(phase) + 0.12 * std::sin(2 * phase));
    }
    NormalisePeak(track.samples, Decibels(-20));
    return ToFloat(track.samples);
}

/// Something locked was pressed: a soft, wobbling low chime (G4 with a quick vibrato), short and
/// quiet.
std::vector<float> Wobble() {
    Track track(0.40);
    double phase = 0;
    for (size_t i = 0; i < track.samples.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double frequency = Midi(67) * (1 + 0.03 * std::sin(2 * Pi * 14 * t));
        phase += 2 * Pi * frequency / SampleRate;
        const double tail = std::min(1.0, (0.40 - t) / 0.05);
        track.samples[i] = Rise(t, 0.005) * std::exp(-t / 0.12) * tail *
                           (std::sin(phase) + 0.2 * std::sin(2 * phase));
    }
    NormalisePeak(track.samples, Decibels(-20));
    return ToFloat(track.samples);
}

std::vector<Sound> InterfaceSounds() {
    return {
        {"tap.wav", Container::Wav16, Tap()},
        {"alert.wav", Container::Wav16, Alert()},
        {"snap.wav", Container::Wav16, Snap()},
        {"level_complete.wav", Container::Wav16, LevelComplete()},
        {"level_complete_mask.wav", Container::Wav16, LevelCompleteMask()},
        {"send_mask.wav", Container::Wav16, SendMask()},
        {"main_theme.ogg", Container::OggVorbis, MainTheme()},
        {"nudge.wav", Container::Wav16, Nudge()},
        {"wobble.wav", Container::Wav16, Wobble()},
    };
}

std::vector<Sound> LevelSignals() {
    std::vector<Sound> out;
    for (int level = 1; level <= SignalLevels; ++level) {
        std::string name =
            "signals/level" + std::string(level < 10 ? "0" : "") + std::to_string(level) + ".wav";
        out.push_back({std::move(name), Container::Wav16, DtmfSignal(LevelSignalKeys(level))});
    }
    return out;
}

std::vector<Sound> AllSounds() {
    std::vector<Sound> all = InterfaceSounds();
    for (Sound& s : LevelSignals())
        all.push_back(std::move(s));
    return all;
}

int16_t ToPcm16(float sample) {
    const long v = std::lround(static_cast<double>(sample) * 32767.0);
    return static_cast<int16_t>(std::clamp(v, -32767L, 32767L));
}

} // namespace Sounds
