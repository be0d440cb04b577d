/*
 * Drives an audio player's volume from a tween. Begin takes the present volume as the start value
 * and, for a target above 0, enables and starts the player; each update then blends the two ends
 * and switches the player on or off by the resulting volume. Reads and writes go through one
 * cached lookup, so without a player they give 0 or do nothing.
 */
#include "tweens/tween_volume.h"

#include "engine/audio/audio_player.h"
#include "engine/core/log.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenVolume, "Tweens.TweenVolume") {
    type.Base<Tween>().Field("from", &TweenVolume::from).Field("to", &TweenVolume::to);
}

Engine::AudioPlayer* TweenVolume::audioSource() {
    if (Engine::AudioPlayer* found = mSource.Get())
        return found;
    Engine::AudioPlayer* found = GetComponent<Engine::AudioPlayer>();
    mSource = found;
    return found;
}

float TweenVolume::value() {
    Engine::AudioPlayer* source = audioSource();
    return source ? source->volume() : 0.0f;
}

void TweenVolume::SetValue(float volume) {
    if (Engine::AudioPlayer* source = audioSource())
        source->SetVolume(volume);
}

void TweenVolume::OnUpdate(float factor, bool) {
    SetValue(from * (1 - factor) + to * factor);
    // The volume is read back rather than taken from the blend, since the player limits it. Fading
    // from 0.5 to 0, a factor of 0.99 leaves 0.005 and disables the player.
    if (Engine::AudioPlayer* source = audioSource())
        source->SetEnabled(source->volume() > 0.01f);
}

TweenVolume* TweenVolume::Begin(Engine::SceneObject* target, float duration, float targetVolume) {
    TweenVolume* t = Tween::Begin<TweenVolume>(target, duration);
    if (!t)
        return nullptr;
    t->from = t->value();
    t->to = targetVolume;
    if (targetVolume > 0) {
        Engine::AudioPlayer* source = t->audioSource();
        if (!source) {
            Engine::Log::Error(
                "TweenVolume.Begin: there is no audio player to start on " + HierarchyPath(target), target);
            return t;
        }
        source->SetEnabled(true);
        source->Play();
    }
    return t;
}

} // namespace Tweens
