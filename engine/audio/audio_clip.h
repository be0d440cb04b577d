#pragma once
// Audio clips: sound decoded once into the mixer's format and shared by every voice that plays it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;

/// The outcome of decoding a clip: the clip, or an error message naming the clip and the fault.
struct AudioClipResult {
    std::shared_ptr<AudioClip> clip;
    std::string error;

    explicit operator bool() const { return clip != nullptr; }
};

/// Interleaved float PCM at 48,000 Hz stereo (the mixer's format), immutable once made.
/// Clips are shared by reference: hold them as std::shared_ptr.
class AudioClip {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    /// Decodes a WAV, FLAC or Ogg Vorbis file. Mono is duplicated to both channels, more than two
    /// channels keep the first two, other rates are resampled (see resampler.h). A missing,
    /// malformed or truncated file gives an error, which is also logged.
    static AudioClipResult TryLoadFile(const std::string& path);

    /// Decodes a WAV, FLAC or Ogg Vorbis file held in memory, as TryLoadFile does; `name` names the
    /// clip and the error messages.
    static AudioClipResult TryDecode(std::span<const std::byte> bytes, std::string name);

    /// Wraps generated PCM that is already interleaved stereo at 48 kHz. An odd trailing sample
    /// (half a frame) is dropped and logged as an error.
    static std::shared_ptr<AudioClip> FromPcm(std::vector<float> interleavedStereo48k, std::string name);

    /// The clip's name: the file path, or the name given when it was made.
    const std::string& name() const { return clipName; }
    /// Number of stereo frames.
    int64_t frames() const { return static_cast<int64_t>(pcm.size()) / Channels; }
    /// Duration in seconds.
    double length() const { return static_cast<double>(frames()) / SampleRate; }
    /// The interleaved samples, left then right, frames() × 2 of them.
    std::span<const float> samples() const { return pcm; }

private:
    AudioClip(std::vector<float> interleaved, std::string name);

    std::vector<float> pcm;
    std::string clipName;
};

} // namespace Engine
