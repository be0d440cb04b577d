/*
 * Shakes the object by a fading sine: Play stores the rest turn, EveryFrame advances the clock,
 * and Apply writes the rotation. An m_elapsed of -1 means still.
 */
#include "tangram/wiggle.h"

#include "audio/audio_clip_player.h"
#include "engine/core/time.h"

#include <cmath>
#include <numbers>

ORVALE_REGISTER_TYPE(Wiggle, "Wiggle") {
    type.Field("amplitude", &Wiggle::amplitude)
        .Field("duration", &Wiggle::duration)
        .Field("swings", &Wiggle::swings)
        .Field("sound", &Wiggle::sound)
        .Operation("Play", &Wiggle::Play);
}

void Wiggle::Play() {
    // Mid-shake the current rotation includes a swing, so the stored rest is kept.
    if (!isPlaying())
        m_rest = transform().localRotation;
    m_elapsed = 0;
    Apply(0);
    if (AudioClipPlayer* player = sound.Get())
        player->Play();
}

void Wiggle::EveryFrame() {
    if (!isPlaying())
        return;
    m_elapsed += Engine::Time::deltaTime();
    const float t = duration > 0 ? m_elapsed / duration : 1.0f;
    if (t >= 1) {
        Apply(0);
        m_elapsed = -1;
        return;
    }
    // With the defaults, t = 1/12 puts the sine at 1, so the swing is 8 * 11/12, about 7.3
    // degrees.
    Apply(amplitude * (1 - t) * std::sin(2 * std::numbers::pi_v<float> * swings * t));
}

void Wiggle::OnDisabled() {
    if (isPlaying())
        Apply(0);
    m_elapsed = -1;
}

void Wiggle::Apply(float degrees) {
    m_offset = degrees;
    transform().localRotation =
        degrees == 0 ? m_rest : (m_rest * Engine::Quaternion::AngleAxis(degrees, Engine::Vec3::Forward())).Normalized();
}
