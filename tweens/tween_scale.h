#pragma once
// TweenScale ("Tweens.TweenScale"): drives its object's local scale from `from` to `to`,
// extrapolating when a curve leaves 0..1.

#include "tweens/tween.h"

#include "engine/math/vec.h"

namespace Tweens {

class TweenScale : public Tween {
public:
    Engine::Vec3 from{1, 1, 1};
    Engine::Vec3 to{1, 1, 1};

    /// The local scale now.
    Engine::Vec3 value() const;
    /// Sets the local scale.
    void SetValue(Engine::Vec3 scale);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Sets the scale to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Sets the scale to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Scales `target` from its scale now to `scale` over `duration` seconds.
    static TweenScale* Begin(Engine::SceneObject* target, float duration, Engine::Vec3 scale);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace Tweens
