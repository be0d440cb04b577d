#pragma once
// The mixer: sums the playing voices into the output device's buffer.
//
// Threads: the main thread registers voices and changes their state; the audio thread calls Mix.
// The main thread's changes reach the audio thread through a single-producer single-consumer ring of
// commands (play, stop, register, unregister) and per-voice atomics (volume, priority, loop); the
// audio thread reports back through per-voice atomics (position, end of clip) that Update reads.
// Mix takes no lock and allocates nothing.

#include <cstdint>
#include <memory>

namespace Engine {

class AudioClip;
class Voice;

/// Creation settings of a mixer; a call names only what differs.
struct MixerSettings {
    int voiceLimit = 32;        // voices audible at once; the least important beyond it are silent
    int maxVoices = 256;        // voices registered at once
    int commandCapacity = 1024; // commands in flight to the audio thread before they queue on the main thread
};

/// A voice's place in a mixer: slot index plus generation, so a stale handle never reaches a reused slot.
struct VoiceHandle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: no slot

    bool valid() const { return generation != 0; }
};

/// Sums registered, playing voices × volume into interleaved stereo float at 48,000 Hz.
/// NOTE: the mixer must outlive the devices that call Mix; voices may outlive it (they detach).
class Mixer {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    explicit Mixer(MixerSettings settings = {});
    /// Detaches every registered voice; they read as unregistered and not playing afterwards.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Audio thread (one at a time): writes `frames` frames of the mix to `outInterleavedStereo`,
    /// first applying the main thread's pending changes. Past the voice limit the least important
    /// voices (highest priority number; ties: the most recently started) are silent for the block
    /// but keep advancing.
    void Mix(float* outInterleavedStereo, int frames) noexcept;

    /// Main thread, once per frame: voices whose clip ended turn not playing; clips and slots that the
    /// audio thread no longer uses are released; commands queued behind a full ring are sent.
    void Update();

    /// Sets how many voices are audible at once (0 or more); takes effect from the next mixed block.
    void SetVoiceLimit(int limit);
    int voiceLimit() const;

    /// Number of voices registered now.
    int registeredVoiceCount() const;
    /// Frames mixed since creation (any thread).
    int64_t mixedFrames() const;

private:
    friend class Voice;

    VoiceHandle Attach(Voice& voice);
    void Detach(VoiceHandle handle);
    void PublishParameters(VoiceHandle handle, float volume, int priority, bool loop);
    uint32_t Start(VoiceHandle handle, std::shared_ptr<const AudioClip> clip, int64_t delayFrames);
    void Halt(VoiceHandle handle);
    double PositionSeconds(VoiceHandle handle, uint32_t serial) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Engine
