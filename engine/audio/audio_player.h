#pragma once
// The audio player component ("Engine.AudioPlayer"): one voice on a scene object, registered with
// the audio system of the current runtime when it first needs to sound.
//
// It sounds only while it runs: disabling it or deactivating its object stops its sound, and
// destroying it stops it and leaves the mixer. Play on creation starts the clip the first time the
// player runs (enabled and its object active), not again on later enables.

#include "engine/audio/voice.h"
#include "engine/core/component.h"

#include <memory>

namespace Engine {

class AudioClip;

class AudioPlayer : public Component {
public:
    AudioPlayer() = default;
    /// A copy (template cloning) has the same settings and a fresh, idle, unregistered voice.
    AudioPlayer(const AudioPlayer& other);
    ~AudioPlayer() override;

    /// The clip to play; may be empty, then Play plays nothing.
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    /// Sets the clip; a different clip stops a playing sound.
    void SetClip(std::shared_ptr<AudioClip> clip);

    /// Loudness factor in 0..1.
    float volume() const { return m_volume; }
    /// Sets the loudness, clamped to 0..1; a playing sound changes from the next mixed block.
    void SetVolume(float volume);

    /// Playback priority: lower is more important when the mixer's voice limit is reached.
    int priority() const { return m_priority; }
    void SetPriority(int priority);

    /// Whether the clip starts over at its end.
    bool loop() const { return m_loop; }
    void SetLoop(bool loop);

    /// Whether the clip starts the first time the player runs.
    bool playOnCreation() const { return m_playOnCreation; }
    void SetPlayOnCreation(bool playOnCreation) { m_playOnCreation = playOnCreation; }

    /// True from Play or a delayed start (its wait included) until the clip ends; a looping sound
    /// stays playing until stopped.
    bool isPlaying() const { return m_voice.isPlaying(); }
    /// Position in the clip in seconds, as of the last mixed block; 0 while waiting or idle.
    double time() const { return m_voice.time(); }

    /// Starts the clip from its beginning now. A player that is disabled or on an inactive object
    /// stays silent (logged as a warning).
    void Play();
    /// Starts the clip after `seconds` of mixed audio; playing during the wait. Zero or less starts now.
    void PlayDelayed(float seconds);
    /// Stops the sound at once, also a delayed start that has not begun.
    void Stop();

    /// The wrapped voice (tests and the mixer's diagnostics).
    const Voice& voice() const { return m_voice; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend struct AudioPlayerFields; // the scene-data registration names the private fields

    bool CanSound() const;
    /// Registers the voice with the current runtime's audio system and hands it the settings.
    bool PrepareVoice();

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.0f;
    int m_priority = Voice::DefaultPriority;
    bool m_loop = false;
    bool m_playOnCreation = true;
    bool m_hasRun = false;
    Voice m_voice;
};

} // namespace Engine
