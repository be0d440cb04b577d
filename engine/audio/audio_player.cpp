#include "engine/audio/audio_player.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine {

// Scene data writes the private settings; the accessors keep the voice in step with them.
struct AudioPlayerFields {
    static constexpr auto clip = &AudioPlayer::m_clip;
    static constexpr auto volume = &AudioPlayer::m_volume;
    static constexpr auto priority = &AudioPlayer::m_priority;
    static constexpr auto loop = &AudioPlayer::m_loop;
    static constexpr auto playOnCreation = &AudioPlayer::m_playOnCreation;
};

} // namespace Engine

using Engine::AudioPlayer;
using Engine::AudioPlayerFields;

ORVALE_REGISTER_TYPE(AudioPlayer, "Engine.AudioPlayer") {
    type.Field("clip", AudioPlayerFields::clip)
        .Field("volume", AudioPlayerFields::volume)
        .Field("priority", AudioPlayerFields::priority)
        .Field("loop", AudioPlayerFields::loop)
        .Field("playOnCreation", AudioPlayerFields::playOnCreation)
        .Operation("Play", &AudioPlayer::Play)
        .Operation("Stop", &AudioPlayer::Stop)
        .Operation("PlayDelayed", &AudioPlayer::PlayDelayed);
}

namespace Engine {

AudioPlayer::AudioPlayer(const AudioPlayer& other)
    : Component(other), m_clip(other.m_clip), m_volume(other.m_volume), m_priority(other.m_priority),
      m_loop(other.m_loop), m_playOnCreation(other.m_playOnCreation) {}

AudioPlayer::~AudioPlayer() = default;

void AudioPlayer::SetClip(std::shared_ptr<AudioClip> clip) {
    m_clip = std::move(clip);
    m_voice.SetClip(m_clip);
}

void AudioPlayer::SetVolume(float volume) {
    m_voice.SetVolume(volume);
    m_volume = m_voice.volume(); // the voice's clamping is the one rule for the range
}

void AudioPlayer::SetPriority(int priority) {
    m_priority = priority;
    m_voice.SetPriority(priority);
}

void AudioPlayer::SetLoop(bool loop) {
    m_loop = loop;
    m_voice.SetLoop(loop);
}

bool AudioPlayer::CanSound() const {
    // Enabled on an active object, even before its own creation step when a component earlier on
    // the same object plays it from theirs.
    return enabled() && sceneObject().activeInHierarchy();
}

bool AudioPlayer::PrepareVoice() {
    if (!m_voice.isRegistered() && !m_voice.Register(Audio::SystemFor(Runtime::Current()).mixer()))
        return false;
    // Scene data may have written the fields since the voice last saw them.
    m_voice.SetClip(m_clip);
    m_voice.SetVolume(m_volume);
    m_volume = m_voice.volume();
    m_voice.SetPriority(m_priority);
    m_voice.SetLoop(m_loop);
    return true;
}

void AudioPlayer::Play() {
    if (!CanSound()) {
        Log::Warning(
            "AudioPlayer: Play on a player that is disabled or on an inactive object; it stays silent",
            &sceneObject());
        return;
    }
    if (PrepareVoice())
        m_voice.Play();
}

void AudioPlayer::PlayDelayed(float seconds) {
    if (!CanSound()) {
        Log::Warning(
            "AudioPlayer: PlayDelayed on a player that is disabled or on an inactive object; it stays silent",
            &sceneObject());
        return;
    }
    if (PrepareVoice())
        m_voice.PlayDelayed(seconds);
}

void AudioPlayer::Stop() {
    m_voice.Stop();
}

void AudioPlayer::OnEnabled() {
    if (m_hasRun)
        return;
    m_hasRun = true;
    // Without a clip there is nothing to start, and no reason to reach for the audio system.
    if (m_playOnCreation && m_clip && !m_voice.isPlaying())
        Play();
}

void AudioPlayer::OnDisabled() {
    m_voice.Stop();
}

void AudioPlayer::OnDestroyed() {
    m_voice.Unregister();
}

} // namespace Engine
