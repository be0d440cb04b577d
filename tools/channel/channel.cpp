/*
 * Mixes decoded app sounds into a mono track, passes it through a simulated playback and room
 * chain, and returns what would be heard. SimulateSend builds the mix and a second buffer holding
 * the signal alone, then hands both to ApplyChannel, which runs them through the same linear
 * stages so that noise can be scaled against the signal only. NonSignalMix reuses those stages for
 * tracks without a signal. No state outlives a call: each random part builds its own generator
 * from the caller's seed, so results depend on the arguments and on the order in which draws are
 * made.
 */
#include "tools/channel/channel.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/resampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>

namespace Channel {

namespace {

constexpr double Pi = std::numbers::pi;

/// A small deterministic generator (SplitMix64), the same numbers on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // Each call moves the state by one step, so the order of draws is part of the result. Adding,
    // removing or reordering a draw anywhere changes every later value obtained from the same
    // generator.
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    /// Standard normal (Box–Muller).
    double Gaussian() {
        // Uniform can return exactly 0, whose logarithm is infinite, hence the tiny floor. Each
        // Gaussian value costs two draws, u first.
        const double u = std::max(Uniform(), 1e-300), v = Uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * Pi * v);
    }

private:
    uint64_t state;
};

// A second-order filter section with coefficients already divided by a0. It remembers the last two
// inputs and outputs, so one instance must serve one continuous stream, sample by sample. The
// default coefficients pass the input through unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values have to be shifted first, or x1 and y1 would be overwritten before they
        // were saved.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Bilinear-transform design of a low-pass or high-pass section. The low-pass has gain 1 at 0 Hz,
// and the high-pass has gain 0 there and 1 at half the sample rate. `hz` must lie between 0 and
// half the sample rate, and `q` sets how sharp the corner is.
Biquad MakeBiquad(bool highPass, double hz, double q) {
    const double w = 2 * Pi * hz / SampleRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    if (highPass) {
        f.b0 = (1 + cw) / 2 / a0;
        f.b1 = -(1 + cw) / a0;
    } else {
        f.b0 = (1 - cw) / 2 / a0;
        f.b1 = (1 - cw) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2 * cw / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

/// A resonance (band-pass, 0 dB at its centre) for the talkers' formants.
Biquad MakeResonance(double hz, double bandwidth) {
    // The bandwidth enters as Q = hz / bandwidth, so 730 Hz with a bandwidth of 90 Hz gives a Q of
    // about 8.
    const double w = 2 * Pi * hz / SampleRate, alpha = std::sin(w) * bandwidth / (2 * hz);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * std::cos(w) / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

// Reads the samples as interleaved stereo pairs and averages each pair. A null clip gives an empty
// vector, which the mixing helpers treat as nothing to add.
std::vector<float> Mono(const std::shared_ptr<Engine::AudioClip>& clip) {
    std::vector<float> out;
    if (!clip)
        return out;
    const auto s = clip->samples();
    out.resize(s.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * (s[2 * i] + s[2 * i + 1]);
    return out;
}

std::vector<float> Load(const std::string& path) {
    return Mono(Engine::AudioClip::TryLoadFile(path).clip);
}

double MeanSquare(std::span<const float> s) {
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

/// `x` convolved with `h`, cut to x's length (the tail past it is dropped).
std::vector<float> Convolve(std::span<const float> x, std::span<const float> h) {
    // A single tap is only a gain, so the transform is skipped. Room::None takes this path with
    // its response {1}.
    if (h.size() == 1) {
        std::vector<float> out(x.begin(), x.end());
        for (float& v : out)
            v *= h[0];
        return out;
    }
    // Multiplying spectra convolves circularly. Padding to a power of two no smaller than both
    // lengths together keeps the tail from wrapping round onto the start: 48000 samples with a
    // 14400-tap response need 62400, so n becomes 65536.
    size_t n = 1;
    while (n < x.size() + h.size())
        n <<= 1;
    std::vector<std::complex<double>> a(n), b(n);
    std::copy(x.begin(), x.end(), a.begin());
    std::copy(h.begin(), h.end(), b.begin());
    Fft(a, false);
    Fft(b, false);
    for (size_t i = 0; i < n; ++i)
        a[i] *= b[i];
    Fft(a, true);
    std::vector<float> out(x.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(a[i].real());
    return out;
}

std::vector<float> Drift(std::span<const float> x, double clockError) {
    // A clock without error returns a plain copy and leaves the resampler out. Otherwise the rate
    // is rounded to whole hertz: an error of 0.01 reads the input as 48480 Hz, and errors below
    // about 0.00001 round back to 48000.
    if (clockError == 0.0)
        return {x.begin(), x.end()};
    // Played at the sender's rate, heard at ours.
    const int from = static_cast<int>(std::lround(SampleRate * (1.0 + clockError)));
    return Engine::ResampleInterleaved(x, 1, from, SampleRate);
}

std::vector<float> Loudspeaker(std::span<const float> x) {
    // Two Butterworth sections each way make the 4th-order high-pass at 300 Hz and low-pass at 7 kHz.
    std::array<Biquad, 4> stages{MakeBiquad(true, 300, 0.5412), MakeBiquad(true, 300, 1.3066),
                                 MakeBiquad(false, 7000, 0.5412), MakeBiquad(false, 7000, 1.3066)};
    std::vector<float> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        double v = x[i];
        for (Biquad& s : stages)
            v = s.Run(v);
        out[i] = static_cast<float>(v);
    }
    return out;
}

/// A voice of the babble: syllables of a vowel each (voiced pulses through three formants).
void AddTalker(std::vector<float>& out, Random& random) {
    // Each row is one vowel, given as the centre frequencies of its three formants in hertz.
    static constexpr std::array<std::array<double, 3>, 6> vowels{{{730, 1090, 2440},
                                                                 {270, 2290, 3010},
                                                                 {530, 1840, 2480},
                                                                 {570, 840, 2410},
                                                                 {300, 870, 2240},
                                                                 {660, 1720, 2410}}};
    double f0 = random.Between(90, 240);
    // A random start of up to 0.3 s keeps the talkers from all beginning together.
    size_t at = static_cast<size_t>(random.Between(0, 0.3) * SampleRate);
    double phase = 0;
    while (at < out.size()) {
        // Uniform stays below 1, so the index runs from 0 to 5.
        const auto& v = vowels[static_cast<size_t>(random.Uniform() * vowels.size())];
        const double shift = random.Between(0.85, 1.2); // speakers differ
        // The filters are built anew for each syllable, so no ringing carries over from the vowel
        // before.
        std::array<Biquad, 3> formants{MakeResonance(v[0] * shift, 90), MakeResonance(v[1] * shift, 120),
                                       MakeResonance(v[2] * shift, 180)};
        const size_t length = static_cast<size_t>(random.Between(0.10, 0.28) * SampleRate);
        const double glide = random.Between(-0.3, 0.3); // intonation over the syllable, octaves
        const double loud = random.Between(0.4, 1.0);
        for (size_t i = 0; i < length && at + i < out.size(); ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(length);
            // The pitch glides exponentially from f0: a glide of 0.3 ends near 1.23 times f0. The
            // Gaussian factor adds about 1 % of jitter, drawn afresh for each sample.
            const double f = f0 * std::pow(2.0, glide * u) * (1 + 0.01 * random.Gaussian());
            // The phase counts pitch periods. At 120 Hz it grows by 0.0025 a sample, which makes a
            // pulse about every 400 samples.
            phase += f / SampleRate;
            double source = 0;
            if (phase >= 1) { // one glottal pulse per period
                // Subtracting 1 instead of resetting to 0 keeps the fraction of a period left
                // over, so the pitch is not rounded to whole samples per pulse.
                phase -= 1;
                source = 1;
            }
            source += 0.02 * random.Gaussian(); // breath
            // Half a sine over the syllable starts at zero and returns close to it, which avoids
            // clicks at the edges.
            const double envelope = loud * std::sin(Pi * u);
            double y = 0;
            const std::array<double, 3> weights{1.0, 0.5, 0.25};
            for (size_t k = 0; k < 3; ++k)
                y += weights[k] * formants[k].Run(source);
            out[at + i] += static_cast<float>(envelope * y);
        }
        at += length + static_cast<size_t>(random.Between(0.01, 0.15) * SampleRate); // a pause
        // The pitch wanders by up to 10 % from syllable to syllable, and the clamp stops these
        // steps from adding up to an implausible voice.
        f0 = std::clamp(f0 * random.Between(0.9, 1.1), 80.0, 260.0);
    }
}

/// A note of the background music: a few harmonic partials under a struck envelope.
void AddNote(std::vector<float>& out, double start, double hz, double seconds, double amplitude) {
    const size_t first = static_cast<size_t>(start * SampleRate);
    const size_t length = static_cast<size_t>(seconds * SampleRate);
    const std::array<double, 4> partials{1.0, 0.5, 0.3, 0.15};
    // The second condition cuts a note that rings past the end of the buffer, and a note starting
    // beyond the end adds nothing.
    for (size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // A 5 ms linear rise avoids a click, then the decay reaches exp(-3), about 5 %, when the
        // note ends.
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-3.0 * t / seconds);
        double v = 0;
        for (size_t k = 0; k < partials.size(); ++k)
            v += partials[k] * std::sin(2 * Pi * hz * static_cast<double>(k + 1) * t);
        out[first + i] += static_cast<float>(amplitude * envelope * v);
    }
}

void AddMusic(std::vector<float>& out, Random& random) {
    const double seconds = static_cast<double>(out.size()) / SampleRate;
    const double beat = 60.0 / random.Between(70, 140);
    for (double t = 0; t < seconds; t += beat) {
        // A chord on the beat, and a melody note or two between.
        const int root = 48 + static_cast<int>(random.Uniform() * 12);
        for (int interval : {0, 4, 7})
            AddNote(out, t, 440.0 * std::pow(2.0, (root + interval - 69) / 12.0), 4 * beat, 0.05);
        for (int k = 0; k < 2; ++k) {
            const int midi = 60 + static_cast<int>(random.Uniform() * 36); // C4..B6, every semitone
            AddNote(out, t + k * beat / 2, 440.0 * std::pow(2.0, (midi - 69) / 12.0), beat * 1.5, 0.12);
        }
    }
}

void Normalise(std::vector<float>& s, double rms) {
    const double now = std::sqrt(MeanSquare(s));
    // Silence has no level to scale and would divide by zero, so it is left as it is.
    if (now <= 0)
        return;
    for (float& v : s)
        v = static_cast<float>(v * rms / now);
}

void AddLooped(std::vector<float>& out, std::span<const float> clip, size_t offset, double gain) {
    // An empty clip must leave here, because the loop takes an index modulo the clip's length.
    if (clip.empty())
        return;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += static_cast<float>(gain * clip[(offset + i) % clip.size()]);
}

// Adds the clip once from sample `at`, cutting whatever runs past the end; `out` never grows.
void AddAt(std::vector<float>& out, std::span<const float> clip, size_t at, double gain = 1.0) {
    for (size_t i = 0; i < clip.size() && at + i < out.size(); ++i)
        out[at + i] += static_cast<float>(gain * clip[i]);
}

/// Mean square over the 20 ms stretches within 10 dB of the loudest one.
double LoudPower(std::span<const float> s) {
    // A stretch is 960 samples. An incomplete one at the end is ignored, and input shorter than
    // one stretch falls back to its plain mean square.
    const size_t block = SampleRate / 50;
    std::vector<double> powers;
    for (size_t at = 0; at + block <= s.size(); at += block)
        powers.push_back(MeanSquare(s.subspan(at, block)));
    if (powers.empty())
        return MeanSquare(s);
    // A tenth of the loudest power is 10 dB below it. With powers 0.10, 0.02 and 0.005 the limit
    // is 0.01, so the first two count and the result is 0.06. The loudest stretch always passes
    // its own test, so the count is never zero, even for silence.
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int count = 0;
    for (double p : powers)
        if (p >= loudest / 10) {
            sum += p;
            ++count;
        }
    return sum / count;
}

} // namespace

void Fft(std::vector<std::complex<double>>& x, bool inverse) {
    const size_t n = x.size();
    // Puts the samples in bit-reversed order, which the in-place passes below rely on. `j` counts
    // like `i` but carries from the top bit down: for n = 8 it runs 4, 2, 6 as `i` runs 1, 2, 3.
    // Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each pass joins pairs of transforms of half the length into transforms of length `len`.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, (inverse ? 2 : -2) * Pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                // The factor is advanced by multiplication, which saves a sine and cosine per
                // step. It restarts at 1 for each block.
                wk *= w;
            }
        }
    }
    if (inverse)
        for (auto& v : x)
            v /= static_cast<double>(n);
}

AppSounds LoadAppSounds(const std::string& assetDir) {
    AppSounds sounds;
    const std::string dir = assetDir + "/sounds/";
    // Every shipped level's signal, from level01.wav on to the first number without a file.
    for (int level = 1; level <= 99; ++level) {
        const std::string file = dir + "signals/level" + (level < 10 ? "0" : "") + std::to_string(level) + ".wav";
        // Stopping at the first gap keeps signals[level - 1] true. A file that exists but yields
        // no clip still takes its place as an empty vector.
        if (!std::filesystem::is_regular_file(file))
            break;
        sounds.signals.push_back(Load(file));
    }
    sounds.sendMask = Load(dir + "send_mask.wav");
    sounds.mainTheme = Load(dir + "main_theme.ogg");
    for (const char* name : {"tap.wav", "alert.wav", "snap.wav", "level_complete.wav", "level_complete_mask.wav"})
        sounds.effects.push_back(Load(dir + name));
    return sounds;
}

std::vector<float> MixSend(const AppSounds& sounds, const SendSettings& send) {
    const std::vector<float> none;
    // A level outside the loaded range selects the empty vector, leaving a mix of lead and tail
    // with no signal. Both choices are existing vectors, so the reference binds without copying,
    // and `none` has to live as long as it.
    const std::vector<float>& signal =
        send.level >= 1 && send.level <= static_cast<int>(sounds.signals.size()) ? sounds.signals[static_cast<size_t>(send.level - 1)] : none;
    const size_t lead = static_cast<size_t>(send.leadSeconds * SampleRate);
    std::vector<float> out(lead + signal.size() + static_cast<size_t>(send.tailSeconds * SampleRate), 0.0f);
    // The constant gives the mix a different starting state from the room and the noise, which use
    // the same seed with constants of their own.
    Random random(send.seed ^ 0x7E3Eull);
    // The theme starts at a random point of its loop, so the signal meets different music from
    // seed to seed.
    if (send.mainTheme && !sounds.mainTheme.empty())
        AddLooped(out, sounds.mainTheme, static_cast<size_t>(random.Uniform() * static_cast<double>(sounds.mainTheme.size())), 1.0);
    AddAt(out, signal, lead);
    if (send.hfMask)
        AddAt(out, sounds.sendMask, lead); // the send screen starts both in the same frame
    return out;
}

std::vector<float> RoomResponse(Room room, uint64_t seed) {
    if (room == Room::None)
        return {1.0f};
    // These starting values are the ones Room::Small keeps.
    double reverb = 0.25, directAboveDb = 8;
    if (room == Room::LivingRoom) {
        reverb = 0.40;
        directAboveDb = 4;
    } else if (room == Room::Classroom) {
        reverb = 0.60;
        directAboveDb = 2;
    }
    Random random(seed ^ (0x500Bull + static_cast<uint64_t>(room)));
    // The response runs for 1.2 times the reverberation time, where the tail has fallen by 72 dB.
    std::vector<float> h(static_cast<size_t>(reverb * 1.2 * SampleRate), 0.0f);
    std::vector<double> rest(h.size(), 0.0);
    // Early reflections off the table, the walls and the ceiling, 2–20 ms after the direct sound.
    for (int k = 0; k < 8; ++k) {
        // Reflections land from sample 96 on, each with a random sign. Two may fall on the same
        // sample, and then they add.
        const size_t at = static_cast<size_t>(random.Between(0.002, 0.020) * SampleRate);
        rest[at] += (random.Uniform() < 0.5 ? -1 : 1) * random.Between(0.2, 0.6);
    }
    // The diffuse tail: noise decaying by 60 dB over the reverberation time, from 5 ms on.
    const double decay = std::log(1000.0) / (reverb * SampleRate);
    for (size_t i = static_cast<size_t>(0.005 * SampleRate); i < rest.size(); ++i)
        rest[i] += random.Gaussian() * std::exp(-decay * static_cast<double>(i)) * 0.2;
    double energy = 0;
    for (double v : rest)
        energy += v * v;
    // The direct sound has energy 1, so everything else is scaled to a total of 10^(-dB/10). For
    // the living room's 4 dB that is about 0.4.
    const double scale = std::sqrt(std::pow(10.0, -directAboveDb / 10) / energy);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<float>(rest[i] * scale);
    // The direct sound sits at sample 0, so the room adds no delay to it. SimulateSend depends on
    // this when it works out the signal's time.
    h[0] += 1.0f;
    return h;
}

std::vector<float> MakeNoise(Noise noise, double seconds, uint64_t seed) {
    // A negative duration gives an empty buffer.
    std::vector<float> out(static_cast<size_t>(std::max(0.0, seconds) * SampleRate), 0.0f);
    Random random(seed ^ (0x401Full + static_cast<uint64_t>(noise)));
    switch (noise) {
    case Noise::None:
        return out;
    case Noise::White:
        for (float& v : out)
            v = static_cast<float>(random.Gaussian());
        break;
    case Noise::Babble:
        // The talkers draw one after another from the same generator, which is what makes their
        // voices differ.
        for (int talker = 0; talker < 6; ++talker)
            AddTalker(out, random);
        break;
    case Noise::Music:
        AddMusic(out, random);
        break;
    }
    // Bringing each kind to the same RMS lets callers apply a gain without knowing which kind they
    // have.
    Normalise(out, 0.1);
    return out;
}

std::vector<float> ApplyChannel(std::span<const float> input, const SendSettings& send, std::span<const float> reference) {
    const std::vector<float> h = RoomResponse(send.room, send.seed);
    // Input and reference must pass through identical stages, or the measured signal power would
    // not match the signal inside `out`. The response `h` is drawn once and shared for that
    // reason.
    const auto chain = [&](std::span<const float> x) {
        std::vector<float> y = Drift(x, send.clockError);
        if (send.loudspeaker)
            y = Loudspeaker(y);
        return Convolve(y, h);
    };
    std::vector<float> out = chain(input);
    if (send.noise == Noise::None)
        return out;
    double signalPower = 0;
    if (!reference.empty()) {
        const std::vector<float> alone = chain(reference);
        // Over the tones only: four 80 ms tones in a 440 ms signal, scaled by the clock.
        double sum = 0;
        for (float v : alone)
            sum += static_cast<double>(v) * v;
        // The energy of the whole reference is divided by the length of the tones alone, so the
        // gaps do not lower the power. That is 15360 samples without clock error and about 15208
        // at +0.01.
        signalPower = sum / (4 * 0.080 * SampleRate / (1 + send.clockError));
    } else {
        // Without a reference the level is measured on the output of the chain, before noise is
        // added.
        signalPower = LoudPower(out);
    }
    std::vector<float> noise = MakeNoise(send.noise, static_cast<double>(out.size()) / SampleRate, send.seed);
    // Power ratios become an amplitude gain through the square root. A signal power of 0.01, an
    // SNR of 20 dB and a noise power of 0.01 give sqrt(0.01 / 100 / 0.01) = 0.1. The floor
    // prevents a division by zero when the noise is silent.
    const double gain = std::sqrt(signalPower / std::pow(10.0, send.snrDb / 10) / std::max(MeanSquare(noise), 1e-30));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += static_cast<float>(gain * noise[i]);
    return out;
}

Heard SimulateSend(const AppSounds& sounds, const SendSettings& send) {
    const std::vector<float> mix = MixSend(sounds, send);
    // The signal alone, placed as in the mix, is the reference of the signal-to-noise ratio.
    std::vector<float> alone(mix.size(), 0.0f);
    // The level check and the start sample have to match those in MixSend, or the reference would
    // describe another signal than the one in the mix.
    if (send.level >= 1 && send.level <= static_cast<int>(sounds.signals.size()))
        AddAt(alone, sounds.signals[static_cast<size_t>(send.level - 1)], static_cast<size_t>(send.leadSeconds * SampleRate));
    Heard heard;
    heard.samples = ApplyChannel(mix, send, alone);
    // Resampling shortens the lead along with everything else: 0.5 s at an error of +0.01 becomes
    // about 0.495 s.
    heard.signalTime = send.leadSeconds / (1 + send.clockError);
    return heard;
}

std::vector<float> NonSignalMix(const AppSounds& sounds, double seconds, uint64_t seed) {
    Random random(seed ^ 0xFA15Eull);
    std::vector<float> out(static_cast<size_t>(seconds * SampleRate), 0.0f);
    // The offset is drawn even when no theme is loaded, so the draws that follow stay the same for
    // a given seed.
    AddLooped(out, sounds.mainTheme, static_cast<size_t>(random.Uniform() * static_cast<double>(std::max<size_t>(1, sounds.mainTheme.size()))), 1.0);
    // The app's other sounds, a few every second, and now and then a send's companion alone.
    for (double t = 0; t < seconds; t += random.Between(0.1, 0.8)) {
        const size_t at = static_cast<size_t>(t * SampleRate);
        // About one sound in ten is the send's companion; the others are picked evenly from the
        // effects.
        if (random.Uniform() < 0.1)
            AddAt(out, sounds.sendMask, at);
        else if (!sounds.effects.empty())
            AddAt(out, sounds.effects[static_cast<size_t>(random.Uniform() * static_cast<double>(sounds.effects.size()))], at);
    }
    // Music and talk in the room, each at its own level, as loud as the app or softer.
    std::vector<float> music = MakeNoise(Noise::Music, seconds, seed + 1);
    std::vector<float> talk = MakeNoise(Noise::Babble, seconds, seed + 2);
    // The noise has an RMS of 0.1, so these gains put each source between 0.03 and 0.15.
    const double musicGain = random.Between(0.3, 1.5), talkGain = random.Between(0.3, 1.5);
    // The default settings matter here: with no clock error the output keeps the length of `out`,
    // and with Noise::None ApplyChannel returns before adding noise of its own.
    SendSettings send;
    send.seed = seed;
    // Picks one of the values 1 to 3, which skips Room::None. This relies on the order of the
    // enumerators.
    send.room = static_cast<Room>(1 + static_cast<int>(random.Uniform() * 3));
    std::vector<float> heard = ApplyChannel(out, send);
    // Music and talk are added after the channel, as sources in the room itself, so they pass
    // through neither the loudspeaker filter nor the room response.
    for (size_t i = 0; i < heard.size(); ++i)
        heard[i] += static_cast<float>(musicGain * music[i] + talkGain * talk[i]);
    return heard;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// kind added later. A value outside the enum falls through to "?".
const char* RoomName(Room room) {
    switch (room) {
    case Room::None: return "none";
    case Room::Small: return "small room";
    case Room::LivingRoom: return "living room";
    case Room::Classroom: return "classroom";
    }
    return "?";
}

const char* NoiseName(Noise noise) {
    switch (noise) {
    case Noise::None: return "none";
    case Noise::White: return "white";
    case Noise::Babble: return "babble";
    case Noise::Music: return "music";
    }
    return "?";
}

} // namespace Channel
