#pragma once
// A voice: one clip played through a mixer, with volume, priority and looping. The audio player
// component wraps one voice.

#include "engine/audio/mixer.h"

#include <memory>

namespace Engine {

class AudioClip;

/// Plays one clip at a time through the mixer it is registered with. Main thread only.
/// Playing means: from Play (or the start of a delayed start's wait) until the clip ends, as seen at
/// the mixer's next Update; a looping voice stays playing until stopped.
class Voice {
public:
    static constexpr int DefaultPriority = 128;

    /// An unregistered voice; it plays nothing until registered.
    Voice() = default;
    /// A voice registered with `mixer`.
    explicit Voice(Mixer& mixer);
    /// Unregisters, which stops the sound at the next mixed block.
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    /// Registers with `mixer` (leaving any earlier mixer first); false, logged, when the mixer is full.
    bool Register(Mixer& mixer);
    /// Leaves the mixer; a playing voice stops. The settings are kept for a later Register.
    void Unregister();
    bool isRegistered() const { return owner != nullptr; }

    /// The clip to play; may be empty (then Play plays nothing). A different clip stops a playing voice.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& clip() const { return audioClip; }

    /// Loudness factor, clamped to 0..1 (NaN reads as 0); a playing voice changes from the next block.
    void SetVolume(float volume);
    float volume() const { return gain; }

    /// Playback priority: lower is more important when the mixer's voice limit is reached.
    void SetPriority(int priority);
    int priority() const { return playbackPriority; }

    /// Whether the clip starts over at its end; read by the mixer every block.
    void SetLoop(bool loop);
    bool loop() const { return looping; }

    /// Whether the owning component starts playing when it is created; the voice only stores it.
    void SetPlayOnCreation(bool playOnCreation) { startOnCreation = playOnCreation; }
    bool playOnCreation() const { return startOnCreation; }

    /// Starts the clip from its beginning now (restarting a playing voice). Without a clip it does nothing.
    void Play();
    /// Starts the clip after `seconds` of mixed audio, counted in frames so the start is sample-exact;
    /// the voice is playing during the wait. Zero or less starts now.
    void PlayDelayed(double seconds);
    /// Stops at once (also a delayed start that has not begun).
    void Stop();

    bool isPlaying() const { return playing; }
    /// Position in the clip in seconds, as of the last mixed block; 0 while waiting or not playing.
    double time() const;

private:
    friend class Mixer;

    void StartAfter(int64_t delayFrames);
    void PublishParameters();
    void Orphan(); // the mixer went away

    Mixer* owner = nullptr;
    VoiceHandle handle;
    uint32_t serial = 0; // names the current start, so a late end notice of an earlier one is ignored
    bool playing = false;

    std::shared_ptr<const AudioClip> audioClip;
    float gain = 1.0f;
    int playbackPriority = DefaultPriority;
    bool looping = false;
    bool startOnCreation = true;
};

} // namespace Engine
