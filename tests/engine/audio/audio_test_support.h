#pragma once
// Helpers shared by the audio tests: scratch folders, sound files written and read with libsndfile,
// generated signals and a frequency estimate.

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace AudioTest {

/// A scratch folder removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("orvale-audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

/// Interleaved samples of `channels` channels; channel c carries a sine of frequencies[c].
inline std::vector<float> Sines(int rate, int frames, const std::vector<double>& frequencies,
                                double amplitude) {
    const int channels = static_cast<int>(frequencies.size());
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(f) * channels + c] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencies[c] * f / rate));
    return out;
}

/// Writes a sound file; `format` is a libsndfile format such as SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline bool WriteSoundFile(const std::string& path, int format, int rate, int channels,
                           const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

struct SoundFile {
    bool ok = false;
    SF_INFO info{};
    std::vector<float> samples;
};

/// Reads a whole sound file as float.
inline SoundFile ReadSoundFile(const std::string& path) {
    SoundFile result;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &result.info);
    if (!file)
        return result;
    result.samples.resize(static_cast<size_t>(result.info.frames * result.info.channels));
    result.ok = sf_readf_float(file, result.samples.data(), result.info.frames) == result.info.frames;
    sf_close(file);
    return result;
}

inline std::vector<std::byte> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (size_t i = 0; i < chars.size(); ++i)
        bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

/// Frequency of one channel from its rising zero crossings (interpolated), in Hz.
inline double EstimateFrequency(const std::vector<float>& samples, int channels, int channel, int rate,
                                size_t skipFrames = 0) {
    const size_t frames = samples.size() / channels;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t f = skipFrames + 1; f < frames; ++f) {
        const float a = samples[(f - 1) * channels + channel];
        const float b = samples[f * channels + channel];
        if (a < 0.0f && b >= 0.0f) {
            const double t = static_cast<double>(f - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

/// Root mean square of one channel over frames [begin, end).
inline double Rms(const std::vector<float>& samples, int channels, int channel, size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t f = begin; f < end; ++f) {
        const double v = samples[f * channels + channel];
        sum += v * v;
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

} // namespace AudioTest
