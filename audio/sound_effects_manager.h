#pragma once
// The app's one sound manager: every clip plays on one of four channels, each with its own
// volume, through a pool of voices on the manager's own scene object. A sound reuses the last
// idle voice of the pool or adds one; a periodic cleaning throws idle voices away.

#include "app/lazy_single_istance.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Engine {
class AudioClip;
class AudioPlayer;
} // namespace Engine

class SoundEffectsManager : public LazySingleIstance<SoundEffectsManager> {
public:
    /// The channels. Each value is both the key of the channel's volume and the playback priority
    /// of the voice that plays it (lower numbers win when the mixer runs out of voices).
    enum class Priority : int32_t { signal = 127, mainTheme = 128, note = 129, soundFX = 130 };

    /// The pool, in the order the voices were added: playing and idle ones alike. Scene data may
    /// pre-fill it with voices of the manager's object, one per channel.
    std::vector<Engine::Ref<Engine::AudioPlayer>> voices;
    /// Volume of each channel, 0 (silent) … 1; rebuilt on creation from the pre-filled voices.
    std::map<Priority, float> volumes;
    /// Seconds between two cleanings of idle voices.
    float cleanDeltaTime = 5;

    /// Starts `clip` once on the channel `priority`, now (delay 0 or less) or after `delay` seconds.
    void Play(const std::shared_ptr<Engine::AudioClip>& clip, Priority priority, float delay);
    /// Starts `clip` looped on the channel `priority` at `gain` × the channel's volume, unless a
    /// voice already plays it looped (then only its gain is set); returns that voice. The music.
    Engine::AudioPlayer* PlayLooped(const std::shared_ptr<Engine::AudioClip>& clip, Priority priority, float gain);
    /// The channel's volume; 0 for a channel that was never played, set or pre-filled.
    float GetVolume(Priority priority) const;
    /// Stores the channel's volume (unclamped) and applies it at once to every voice of the channel
    /// (a looped voice at its gain × the volume).
    void SetVolume(float volume, Priority priority);
    /// Removes and destroys every idle voice; the periodic cleaning, started on creation.
    void cleanUnusedVoices();

protected:
    /// Survives scene changes, rebuilds the volumes and starts the periodic cleaning.
    void OnCreation() override;

private:
    Engine::AudioPlayer* AddVoice();
    Engine::AudioPlayer* TakeVoice();

    /// Gains of the looped voices, by voice id; a voice missing here plays at gain 1.
    std::map<uint64_t, float> m_gains;
};
