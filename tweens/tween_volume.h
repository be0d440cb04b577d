#pragma once
// TweenVolume ("Tweens.TweenVolume"): fades the volume of the audio player on its object and
// keeps the player enabled exactly while it is audible (volume above 0.01).

#include "tweens/tween.h"

namespace Engine {
class AudioPlayer;
}

namespace Tweens {

class TweenVolume : public Tween {
public:
    float from = 1;
    float to = 1;

    /// The player's volume now; 0 without a player.
    float value();
    /// Sets the player's volume (the player keeps it within 0..1); nothing without a player.
    void SetValue(float volume);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    /// The audio player on this object, looked up until one is found and then kept.
    Engine::AudioPlayer* audioSource();

    /// Fades `target`'s player from its volume now to `targetVolume` over `duration` seconds; a
    /// volume above 0 enables the player and starts it playing. A duration of 0 waits for the
    /// next update step like any other.
    static TweenVolume* Begin(Engine::SceneObject* target, float duration, float targetVolume);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::Ref<Engine::AudioPlayer> mSource;
};

} // namespace Tweens
