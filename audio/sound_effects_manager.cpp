/*
 * Play and PlayLooped take an idle voice from TakeVoice, configure it and start it. They share
 * three pieces of state: the pool, the volume table by channel, and m_gains by voice id. A voice's
 * playback priority doubles as its channel, which is how SetVolume finds the voices it must
 * change. The periodic cleaning shrinks the pool that TakeVoice lets grow.
 */
#include "audio/sound_effects_manager.h"

#include "engine/audio/audio_player.h"
#include "engine/core/log.h"

#include <string>

ORVALE_REGISTER_TYPE(SoundEffectsManager, "SoundEffectsManager") {
    type.Field("voices", &SoundEffectsManager::voices)
        .Field("cleanDeltaTime", &SoundEffectsManager::cleanDeltaTime)
        .Operation("cleanUnusedVoices", &SoundEffectsManager::cleanUnusedVoices);
}

namespace {

constexpr const char* kMissingVoice =
    "[SoundEffectsManager] A voice of the pool is missing or destroyed; it is skipped";

} // namespace

void SoundEffectsManager::OnCreation() {
    sceneObject().SurviveSceneChanges();
    volumes.clear();
    for (const auto& ref : voices) {
        Engine::AudioPlayer* voice = ref.Get();
        if (!voice) {
            Engine::Log::Error(kMissingVoice, &sceneObject());
            continue;
        }
        // A voice with priority 128 and volume 0.5 starts mainTheme at 0.5. The cast checks
        // nothing, so a number outside the enum makes an entry under a key that no named channel
        // uses.
        const auto channel = static_cast<Priority>(voice->priority());
        // Pre-filled voices are meant to carry one channel each; a second voice of a channel would
        // make the table ambiguous, so the first one's volume stands.
        if (!volumes.try_emplace(channel, voice->volume()).second)
            Engine::Log::Error("[SoundEffectsManager] Two pre-filled voices share the playback priority " +
                                   std::to_string(voice->priority()) + "; the first one's volume is kept",
                               &sceneObject());
    }
    InvokeRepeating("cleanUnusedVoices", cleanDeltaTime, cleanDeltaTime);
}

namespace {
// Slot 3 with generation 2 becomes 0x0000000300000002, so two ids that share a slot but differ in
// generation keep separate gains.
uint64_t GainKey(Engine::ObjectId id) {
    return (static_cast<uint64_t>(id.slot) << 32) | id.generation;
}
} // namespace

Engine::AudioPlayer* SoundEffectsManager::TakeVoice() {
    // The whole pool is walked: the voice taken is the last idle one, not the first.
    Engine::AudioPlayer* chosen = nullptr;
    for (const auto& ref : voices) {
        Engine::AudioPlayer* voice = ref.Get();
        if (!voice) {
            Engine::Log::Error(kMissingVoice, &sceneObject());
            continue;
        }
        if (!voice->isPlaying())
            chosen = voice;
    }
    // The pool has no upper limit: with eight voices playing, the next sound adds a ninth.
    if (!chosen) {
        chosen = AddVoice();
        voices.emplace_back(chosen);
    }
    // A reused voice may still have the gain of an earlier loop, and SetVolume would then scale a
    // plain sound by it. PlayLooped stores its own gain after this call.
    m_gains.erase(GainKey(Engine::Ref<Engine::AudioPlayer>(chosen).id()));
    return chosen;
}

Engine::AudioPlayer* SoundEffectsManager::PlayLooped(const std::shared_ptr<Engine::AudioClip>& clip,
                                                     Priority priority, float gain) {
    // A channel used for the first time gets an entry of 1, which GetVolume reports from then on;
    // an existing entry, such as 0 after muting, is kept.
    const float volume = volumes.try_emplace(priority, 1.0f).first->second;
    for (const auto& ref : voices) {
        Engine::AudioPlayer* voice = ref.Get();
        // Clip, loop flag and channel must all match. A different clip looping on the same channel
        // is not stopped and plays on beside the new one.
        if (voice && voice->isPlaying() && voice->loop() && voice->clip() == clip &&
            voice->priority() == static_cast<int>(priority)) {
            m_gains[GainKey(ref.id())] = gain;
            voice->SetVolume(volume * gain);
            return voice;
        }
    }
    Engine::AudioPlayer* chosen = TakeVoice();
    m_gains[GainKey(Engine::Ref<Engine::AudioPlayer>(chosen).id())] = gain;
    chosen->SetPriority(static_cast<int>(priority));
    chosen->SetPlayOnCreation(false);
    chosen->SetLoop(true);
    chosen->SetVolume(volume * gain);
    chosen->SetClip(clip);
    chosen->Play();
    return chosen;
}

void SoundEffectsManager::Play(const std::shared_ptr<Engine::AudioClip>& clip, Priority priority,
                               float delay) {
    Engine::AudioPlayer* chosen = TakeVoice();
    const float volume = volumes.try_emplace(priority, 1.0f).first->second;
    // The voice may come from another channel or from a loop, so every setting is written again; a
    // leftover loop flag would repeat a one-time sound.
    chosen->SetPriority(static_cast<int>(priority));
    chosen->SetPlayOnCreation(false);
    chosen->SetLoop(false);
    chosen->SetVolume(volume);
    chosen->SetClip(clip);
    if (delay > 0)
        chosen->PlayDelayed(delay);
    else
        chosen->Play();
}

float SoundEffectsManager::GetVolume(Priority priority) const {
    auto it = volumes.find(priority);
    return it == volumes.end() ? 0.0f : it->second;
}

void SoundEffectsManager::SetVolume(float volume, Priority priority) {
    // Stored even when no voice is on the channel, so that sounds started later use it.
    volumes[priority] = volume;
    for (const auto& ref : voices) {
        Engine::AudioPlayer* voice = ref.Get();
        if (!voice) {
            Engine::Log::Error(kMissingVoice, &sceneObject());
            continue;
        }
        if (voice->priority() == static_cast<int>(priority)) {
            // At volume 0.5 a loop with gain 0.3 gets 0.15, and a voice without an entry gets 0.5.
            // Because the gain is kept apart, going to 0 and back to 1 brings the loop back to
            // 0.3.
            auto gain = m_gains.find(GainKey(ref.id()));
            voice->SetVolume(gain == m_gains.end() ? volume : volume * gain->second);
        }
    }
}

void SoundEffectsManager::cleanUnusedVoices() {
    if (voices.empty())
        return;
    // Idle voices are collected first, because erasing from `voices` while looping over it would
    // invalidate the loop's iterators.
    std::vector<Engine::Ref<Engine::AudioPlayer>> idle;
    for (const auto& ref : voices)
        if (!ref || !ref->isPlaying())
            idle.push_back(ref);
    for (const auto& ref : idle) {
        std::erase_if(voices, [&](const Engine::Ref<Engine::AudioPlayer>& v) { return v.id() == ref.id(); });
        m_gains.erase(GainKey(ref.id()));
        // A voice that is already gone only leaves the list.
        if (Engine::AudioPlayer* voice = ref.Get())
            Engine::Destroy(voice);
    }
}

Engine::AudioPlayer* SoundEffectsManager::AddVoice() {
    // Configured before it is attached, so the new voice never starts on its own.
    auto voice = std::make_unique<Engine::AudioPlayer>();
    voice->SetPlayOnCreation(false);
    // Ownership passes to the scene object; the returned pointer only observes the voice.
    return static_cast<Engine::AudioPlayer*>(sceneObject().AttachComponent(std::move(voice)));
}
