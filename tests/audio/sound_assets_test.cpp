// The committed sounds: what the generator makes, how loud and soft they are, that the two
// companions of a signal stay above 4 kHz and well below it, and that every level signal reads
// back as its DTMF keys.

#include "receiver/level_signal_decoder.h"
#include "tools/channel/channel.h"
#include "tools/sounds/synth.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

// The trailing slash lets callers append names with subfolders directly, such as
// "signals/level01.wav".
const std::string kSounds = std::string(ORVALE_ASSET_DIR) + "/sounds/";

// Callers must check `ok` before using `samples`: it stays false when the file can't be opened or
// yields fewer frames than its header promises.
struct File {
    bool ok = false;
    SF_INFO info{};
    std::vector<float> samples; // the first channel
};

File Read(const std::string& name) {
    File f;
    SNDFILE* file = sf_open((kSounds + name).c_str(), SFM_READ, &f.info);
    if (!file)
        return f;
    // The library writes interleaved samples, so the buffer needs frames times channels, while the
    // read call counts in frames. The copy below steps by the channel count to pick out the first
    // channel.
    std::vector<float> all(static_cast<size_t>(f.info.frames * f.info.channels));
    // Read as the stored integers scaled by 1/32768 would be, not normalised per file.
    f.ok = sf_readf_float(file, all.data(), f.info.frames) == f.info.frames;
    sf_close(file);
    f.samples.resize(static_cast<size_t>(f.info.frames));
    for (size_t i = 0; i < f.samples.size(); ++i)
        f.samples[i] = all[i * static_cast<size_t>(f.info.channels)];
    return f;
}

// The floor of 1e-12 turns silence into -240 dB instead of minus infinity, so differences between
// levels stay finite. An amplitude of 0.1 gives -20 dB.
double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

double Peak(const std::vector<float>& s) {
    double p = 0;
    for (float v : s)
        p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
}

// The range is half-open and `end` must not exceed the size of `s`. An empty range gives 0 instead
// of dividing by zero.
double Rms(const std::vector<float>& s, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

/// The root-mean-square level of the loudest 50 ms stretch.
double LoudestRms(const std::vector<float>& s) {
    // 2400 samples are 50 ms at 48,000 Hz, and the window advances by 240 samples, or 5 ms. A clip
    // shorter than one window gives 0, because the loop body does not run.
    const size_t window = 2400;
    double best = 0;
    for (size_t i = 0; i + window <= s.size(); i += 240)
        best = std::max(best, Rms(s, i, i + window));
    return best;
}

/// Energy of the spectrum below `hz` as a share of all of it, from one FFT of the whole clip.
double ShareBelow(const std::vector<float>& s, double hz) {
    // The length is rounded up to a power of two and the tail stays zero: a clip of 3000 samples
    // is transformed at 4096.
    size_t n = 1;
    while (n < s.size())
        n <<= 1;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < s.size(); ++i)
        x[i] = s[i];
    Channel::Fft(x, false);
    double below = 0, total = 0;
    // The input is real, so the bins above n/2 mirror those below and can be left out of the sum.
    for (size_t k = 0; k <= n / 2; ++k) {
        const double e = std::norm(x[k]);
        total += e;
        // Bin k stands for k * SampleRate / n hertz. At 48,000 Hz with n = 65536, a limit of 4000
        // falls at bin 5461.33, so bins 0 to 5461 count as below.
        if (static_cast<double>(k) * Sounds::SampleRate / static_cast<double>(n) < hz)
            below += e;
    }
    return total > 0 ? below / total : 0.0;
}

/// Everything the generator makes, made once for all the tests here.
const std::vector<Sounds::Sound>& Generated() {
    // The list lives until the program ends, which is what lets GeneratedSound hand out references
    // into it.
    static const std::vector<Sounds::Sound> all = Sounds::AllSounds();
    return all;
}

const Sounds::Sound& GeneratedSound(std::string_view file) {
    for (const Sounds::Sound& s : Generated())
        if (s.file == file)
            return s;
    // A miss marks the test as failed but does not stop it; the caller goes on with an empty
    // sound.
    ADD_FAILURE() << "the generator makes no " << file;
    static const Sounds::Sound none;
    return none;
}

// ---- Tests ------------------------------------------------------------------------------------

TEST(SoundAssetsTest, TheCommittedFilesAreTheGeneratorsOutput) {
    for (const Sounds::Sound& sound : Generated()) {
        SCOPED_TRACE(sound.file);
        File f = Read(sound.file);
        ASSERT_TRUE(f.ok) << "missing or unreadable; run the sounds-regenerate target";
        EXPECT_EQ(f.info.samplerate, 48000);
        EXPECT_EQ(f.info.channels, 1);
        if (sound.container == Sounds::Container::Wav16) {
            EXPECT_EQ(f.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            // The lengths must match before the loop, which indexes both vectors with one counter.
            ASSERT_EQ(f.samples.size(), sound.samples.size());
            // Within one step of the 16-bit scale: the maths library may round a last bit apart.
            double worst = 0;
            for (size_t i = 0; i < f.samples.size(); ++i)
                worst = std::max(worst, std::abs(f.samples[i] * 32768.0 - Sounds::ToPcm16(sound.samples[i])));
            EXPECT_LE(worst, 1.0);
        } else {
            EXPECT_EQ(f.info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
            // Vorbis output can't be compared sample by sample, so length and overall level stand
            // in for it. The tolerance of 2048 samples is about 43 ms.
            EXPECT_NEAR(static_cast<double>(f.samples.size()), static_cast<double>(sound.samples.size()),
                        2048);
            // A lossy codec: the same music at the same level.
            EXPECT_NEAR(Db(Rms(f.samples, 0, f.samples.size())),
                        Db(Rms(sound.samples, 0, sound.samples.size())), 0.5);
        }
    }
}

TEST(SoundAssetsTest, InterfaceSoundsAreSoftAndModest) {
    for (const Sounds::Sound& sound : Generated()) {
        // The level signals are tones with their own expected levels, checked in
        // EveryLevelSignalReadsBackAsItsKeys.
        if (sound.file.starts_with("signals/"))
            continue;
        SCOPED_TRACE(sound.file);
        const std::vector<float>& s = sound.samples;
        ASSERT_FALSE(s.empty());
        EXPECT_LE(Db(Peak(s)), -12.0) << "a modest level";
        EXPECT_LE(Db(Rms(s, 0, s.size())), -20.0);
        // A soft attack: the first millisecond stays well under the peak; no click at the end.
        double first = 0;
        // 48 samples are one millisecond at 48,000 Hz. The limit is relative to the clip's own
        // peak: one that peaks at 0.2 may reach 0.07 here.
        for (size_t i = 0; i < 48; ++i)
            first = std::max(first, static_cast<double>(std::abs(s[i])));
        EXPECT_LE(first, 0.35 * Peak(s));
        if (sound.container == Sounds::Container::Wav16) {
            // 1e-3 is about 33 steps of the 16-bit scale.
            EXPECT_LE(std::abs(s.back()), 1e-3f);
        }
    }
}

TEST(SoundAssetsTest, TheMainThemeLoopsWithoutASeam) {
    const std::vector<float>& s = GeneratedSound("main_theme.ogg").samples;
    EXPECT_GT(s.size(), 15u * 48000) << "long enough not to tire";
    // The largest jump between neighbouring samples is the yardstick for the loop point, where the
    // last sample is followed by the first.
    double largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::abs(s[i] - s[i - 1])));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << "the join is no larger a step than any other";
    EXPECT_GT(std::abs(s.front()), 0.0f) << "notes ringing past the end go on at the start";
}

TEST(SoundAssetsTest, TheSignalsCompanionsStayAboveFourKilohertzAndBelowTheSignal) {
    File signal = Read("signals/level01.wav");
    ASSERT_TRUE(signal.ok);
    const std::vector<Receiver::DtmfTone> tones = Receiver::ReadTones(signal.samples);
    ASSERT_EQ(tones.size(), 4u);
    const auto sample = [](double seconds) { return static_cast<size_t>(std::lround(seconds * Sounds::SampleRate)); };
    // The reference level is taken inside the first detected tone, since the silent gaps between
    // keys would pull down an average over the whole file.
    const double signalDb = Db(Rms(signal.samples, sample(tones[0].begin), sample(tones[0].end)));
    for (const char* name : {"level_complete_mask.wav", "send_mask.wav"}) {
        SCOPED_TRACE(name);
        File mask = Read(name);
        ASSERT_TRUE(mask.ok);
        const double share = ShareBelow(mask.samples, 4000);
        // The share is a ratio of energies, hence the factor 10 where Db uses 20 for amplitudes.
        // -40 dB means less than one ten-thousandth of the energy.
        EXPECT_LT(10 * std::log10(std::max(share, 1e-30)), -40.0) << "energy below 4 kHz is negligible";
        // The companion's loudest stretch is compared, not its average, so a brief loud passage
        // can't hide behind quiet ones. 6 dB is about half the amplitude.
        EXPECT_LE(Db(LoudestRms(mask.samples)), signalDb - 6.0) << "at least 6 dB below the signal";
        RecordProperty(std::string(name) + " below 4 kHz (dB)",
                       std::to_string(10 * std::log10(std::max(share, 1e-30))));
        RecordProperty(std::string(name) + " loudest 50 ms (dB below the signal)",
                       std::to_string(signalDb - Db(LoudestRms(mask.samples))));

        // Played at the same moment, the signal still reads back.
        std::vector<float> both = signal.samples;
        // Both start at sample zero; whatever part of the companion outlasts the signal is
        // dropped.
        for (size_t i = 0; i < both.size() && i < mask.samples.size(); ++i)
            both[i] += mask.samples[i];
        EXPECT_EQ(Receiver::KeysOf(Receiver::ReadTones(both)), "*01#");
        const std::vector<Receiver::LevelSignal> heard = Receiver::DecodeLevelSignals(both);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].level, 1);
    }
}

TEST(SoundAssetsTest, EveryLevelSignalReadsBackAsItsKeys) {
    for (int level = 1; level <= Sounds::SignalLevels; ++level) {
        const std::string name =
            "signals/level" + std::string(level < 10 ? "0" : "") + std::to_string(level) + ".wav";
        SCOPED_TRACE(name);
        File f = Read(name);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.info.samplerate, 48000);
        const std::vector<Receiver::DtmfTone> tones = Receiver::ReadTones(f.samples);
        // Both the file name and the keys pad the level to two digits: level 7 is read from
        // level07.wav and must give "*07#".
        const std::string expected = "*" + std::string(level < 10 ? "0" : "") + std::to_string(level) + "#";
        EXPECT_EQ(Receiver::KeysOf(tones), expected);
        ASSERT_EQ(tones.size(), 4u);
        for (size_t i = 0; i < tones.size(); ++i) {
            // 80 ms tones, 40 ms apart; at half amplitude 2 ms into each 4 ms faded edge.
            EXPECT_NEAR(tones[i].end - tones[i].begin, 0.076, 0.002);
            // Tones start every 120 ms, so the third is expected at 0.242 s.
            EXPECT_NEAR(tones[i].begin, 0.120 * static_cast<double>(i) + 0.002, 0.002);
            EXPECT_NEAR(tones[i].rowDb, -10.0, 0.5);
            EXPECT_NEAR(tones[i].columnDb, -10.0, 0.5);
        }
        // Four tones of 3840 samples and three gaps of 1920 make 21120 samples, or 0.44 s, with no
        // silence after the last key.
        EXPECT_EQ(f.samples.size(), 4u * 3840 + 3u * 1920);
    }
}

TEST(SoundAssetsTest, TheReaderKnowsEveryKeyAndRefusesWhatIsNoSignal) {
    // All sixteen DTMF keys go from the generator straight to the reader, without a file between
    // them.
    const std::string all = "123A456B789C*0#D";
    EXPECT_EQ(Receiver::KeysOf(Receiver::ReadTones(Sounds::DtmfSignal(all))), all);
    for (const char* mask : {"level_complete_mask.wav", "send_mask.wav"})
        EXPECT_TRUE(Receiver::ReadTones(GeneratedSound(mask).samples).empty()) << mask << " reads as no key";
    EXPECT_TRUE(Receiver::ReadTones(GeneratedSound("alert.wav").samples).empty()) << "a chime is no key either";
    EXPECT_EQ(Sounds::LevelSignalKeys(1), "*01#");
    EXPECT_EQ(Sounds::LevelSignalKeys(12), "*12#");
}

} // namespace
