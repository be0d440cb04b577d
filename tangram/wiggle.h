#pragma once
// Wiggle: a short, gentle shake of its object about z with a soft sound, the answer to a press on
// something that cannot be used yet (a locked level card, a piece locked while the tutorial runs).
// The object swings `swings` times, less each time, and ends exactly at the turn it started from.

#include "engine/core/component.h"

#include "engine/math/quaternion.h"

class AudioClipPlayer;

class Wiggle : public Engine::Component {
public:
    /// Largest swing, in degrees.
    float amplitude = 8;
    /// Seconds the shake lasts (game time).
    float duration = 0.45f;
    /// Back-and-forth swings during the shake.
    float swings = 3;
    /// Played as the shake starts; none plays nothing.
    Engine::Ref<AudioClipPlayer> sound;

    /// Starts the shake and its sound; a shake already running starts over from the same rest turn.
    void Play();
    /// True while the shake runs.
    bool isPlaying() const { return m_elapsed >= 0; }
    /// The swing now, in degrees from the rest turn (0 when still).
    float offset() const { return m_offset; }

protected:
    void EveryFrame() override;
    void OnDisabled() override;

private:
    void Apply(float degrees);

    float m_elapsed = -1;
    float m_offset = 0;
    Engine::Quaternion m_rest = Engine::Quaternion::Identity();
};
