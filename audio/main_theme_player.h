#pragma once
// MainThemePlayer: keeps the main theme playing, softly and looped, on the `mainTheme` channel
// while its object is shown. Each screen with music carries one; the theme is one voice of the
// shared sound manager, so moving from screen to screen (or scene to scene) does not start it
// over, and the mute toggle silences it with the rest.

#include "engine/core/component.h"

#include <memory>

namespace Engine {
class AudioClip;
}

class MainThemePlayer : public Engine::Component {
public:
    /// The theme.
    std::shared_ptr<Engine::AudioClip> audioClip;
    /// Loudness of the theme against the channel's volume, 0 … 1: music under the sounds.
    float volume = 0.3f;

protected:
    /// Starts the theme unless it already plays.
    void OnEnabled() override;
};
