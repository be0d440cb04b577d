#pragma once
// The mute toggle: ticked means music, notes and sound effects are off. The signal channel is
// never touched, so a level's signal stays audible with the app muted.

#include "engine/core/component.h"

namespace Engine {
class UIToggle;
}
namespace Tweens {
class TweenAlpha;
}

class SoundToggleController : public Engine::Component {
public:
    /// Fades the toggle's graphics between the looks for sound on and sound off; set in scene data.
    Engine::Ref<Tweens::TweenAlpha> tweenAlpha;
    /// The on/off control; ticked means sound off. Set in scene data.
    Engine::Ref<Engine::UIToggle> toggle;
    /// False until the toggle's first state is set on creation; change notifications wait for it.
    bool creationDone = false;

    /// Wired to the toggle's value-changed event: fades the look and sets the three muted channels.
    void OnValueChanged();

protected:
    /// Ticks the toggle when the main theme's channel reads 0, then lets notifications through.
    void OnCreation() override;
};
