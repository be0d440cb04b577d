#pragma once
// A minimal light ("Tweens.Light"): a colour and the component's enabled flag. The engine has no
// lighting; this gives TweenColor the light it drives. Nothing draws it.

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace Tweens {

class Light : public Engine::Component {
public:
    /// The light's colour; TweenColor also switches the light off when it fades to black.
    Engine::ColorRGBA color = Engine::ColorRGBA::White();
};

} // namespace Tweens
