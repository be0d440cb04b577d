#pragma once
// TweenSizeDelta ("Tweens.TweenSizeDelta"): drives its object's UI rectangle's size delta,
// extrapolating when a curve leaves 0..1. The rectangle is looked up at every access.

#include "tweens/tween.h"

#include "engine/math/vec.h"

namespace Engine {
class UIRect;
}

namespace Tweens {

class TweenSizeDelta : public Tween {
public:
    Engine::Vec2 from;
    Engine::Vec2 to;

    /// The size delta now; (0, 0) without a rectangle (logged once).
    Engine::Vec2 value();
    /// Sets the size delta; nothing without a rectangle.
    void SetValue(Engine::Vec2 sizeDelta);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Sets the size delta to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Sets the size delta to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Resizes `target`'s rectangle from its size delta now to `size` over `duration` seconds.
    static TweenSizeDelta* Begin(Engine::SceneObject* target, float duration, Engine::Vec2 size);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::UIRect* Rectangle();

    bool mReportedMissing = false;
};

} // namespace Tweens
