#pragma once
// Plays one clip on one channel of the shared sound manager; what scene objects and screens use
// for their sounds (button presses, snaps, alerts).

#include "audio/sound_effects_manager.h"
#include "engine/core/component.h"

#include <memory>

namespace Engine {
class AudioClip;
}

class AudioClipPlayer : public Engine::Component {
public:
    /// The clip to play; set in scene data. A missing clip plays nothing.
    std::shared_ptr<Engine::AudioClip> audioClip;
    /// The channel; sound effects unless scene data names another.
    SoundEffectsManager::Priority priority = SoundEffectsManager::Priority::soundFX;

    /// Starts the clip now through SoundEffectsManager::Instance().
    void Play();
    /// Starts the clip after `delay` seconds (0 or less: now).
    void Play(float delay);
};
