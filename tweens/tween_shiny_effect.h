#pragma once
// TweenShinyEffect ("Tweens.TweenShinyEffect"): sweeps the shine effect on its object from one
// location to another. With `randomic`, each time a sample lands on either end the next sweep's
// end location and duration are drawn at random from their ranges.

#include "tweens/tween.h"

namespace Engine {
class ShineEffect;
}

namespace Tweens {

class TweenShinyEffect : public Tween {
public:
    /// The shine effect driven; looked up on this object on each use until one is found.
    Engine::Ref<Engine::ShineEffect> shinyEffect;
    float from = 1;
    float to = 1;
    /// Draw a new end location and duration whenever a sample lands on an end.
    bool randomic = false;
    /// The range `to` is drawn from (both ends included).
    float randomMaxValueRangeFrom = 0;
    float randomMaxValueRangeTo = 0;
    /// The range `duration` is drawn from (both ends included).
    float randomDurationRangeFrom = 0;
    float randomDurationRangeTo = 0;

    /// The shine effect, found on this object until one is there, then kept.
    Engine::ShineEffect* ShinyEffect();
    /// The shine's location now; 0 without one.
    float value();
    /// Moves the shine; nothing without one.
    void SetValue(float location);

    /// With `randomic`: `to` and then `duration` are drawn from their ranges; otherwise nothing.
    void randomize();

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace Tweens
