#pragma once
// Audio clips: sound decoded once into the mixer's format and shared by every voice that plays it.

#include <atomic>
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
///
/// A deferred clip (`Deferred`, what scene data loads) is read and decoded when it is first needed,
/// not when the scene that names it opens: when a voice starts it, or at the first call of
/// frames(), length() or samples(). A long one (more than twice kDecodeAheadSeconds at the mixer's
/// rate) is decoded as it plays: its start decodes the first kDecodeAheadSeconds and the mixer's
/// per-frame update keeps the decoded part that far ahead of every voice playing it, so a start
/// never waits for the whole file and no sample is skipped.
/// NOTE: decoding runs on the main thread only; the audio thread reads the decoded part.
class AudioClip {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    /// How far ahead of a voice a clip that is decoded as it plays is kept decoded.
    static constexpr double kDecodeAheadSeconds = 2.0;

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

    /// A clip of the WAV, FLAC or Ogg Vorbis file at `path`, read and decoded when first needed
    /// (see above). A file that cannot be decoded then gives an empty clip, which plays as silence
    /// that ends at once; the error is logged when it is found.
    static std::shared_ptr<AudioClip> Deferred(std::string path);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The clip's name: the file path, or the name given when it was made.
    const std::string& name() const { return clipName; }
    /// Number of stereo frames (a deferred clip is opened first).
    int64_t frames() const;
    /// Duration in seconds.
    double length() const { return static_cast<double>(frames()) / SampleRate; }
    /// The interleaved samples, left then right, frames() × 2 of them (decoded whole first).
    std::span<const float> samples() const;
    /// True when every sample is decoded (a deferred clip not yet played or asked reads false).
    bool isDecoded() const;

    /// Main thread, before a voice starts the clip: opens it and decodes its start.
    void PrepareForPlay() const;
    /// Main thread: decodes a clip that is decoded as it plays up to stereo frame `frame`.
    void DecodeAhead(int64_t frame) const;

    /// Audio thread, after PrepareForPlay: the frame count, the samples, and how many frames of
    /// them are decoded (frames beyond are not to be read yet).
    int64_t MixFrames() const { return m_frames; }
    const float* MixData() const { return m_data; }
    int64_t ReadyFrames() const { return m_ready.load(std::memory_order_acquire); }

private:
    struct Stream;
    AudioClip(std::vector<float> interleaved, std::string name);
    explicit AudioClip(std::string path);
    void Open() const;
    void Adopt(std::vector<float> interleaved) const;

    mutable std::vector<float> pcm;              // decoded at once
    mutable std::unique_ptr<float[]> m_streamed; // decoded as it plays
    mutable std::unique_ptr<Stream> m_stream;    // the decoder while part of the clip is left
    mutable const float* m_data = nullptr;
    mutable int64_t m_frames = 0;
    mutable std::atomic<int64_t> m_ready{0};
    mutable bool m_opened = true;
    std::string clipName;
};

} // namespace Engine
