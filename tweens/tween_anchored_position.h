#pragma once
// TweenAnchoredPosition ("Tweens.TweenAnchoredPosition"): moves its object's UI rectangle by its
// anchored position, extrapolating when a curve leaves 0..1. The rectangle is looked up on each
// use until one is found, then kept.

#include "tweens/tween.h"

#include "engine/math/vec.h"

namespace Engine {
class UIRect;
}

namespace Tweens {

class TweenAnchoredPosition : public Tween {
public:
    Engine::Vec2 from;
    Engine::Vec2 to;

    /// The UI rectangle on this object, or null (logged once).
    Engine::UIRect* cachedTransform();
    /// The anchored position now; (0, 0) without a rectangle.
    Engine::Vec2 value();
    /// Moves the rectangle; nothing without one.
    void SetValue(Engine::Vec2 position);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Moves the rectangle to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Moves the rectangle to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Moves `target`'s rectangle from its anchored position now to `pos` over `duration` seconds.
    static TweenAnchoredPosition* Begin(Engine::SceneObject* target, float duration, Engine::Vec2 pos);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::Ref<Engine::UIRect> mTrans;
    bool mReportedMissing = false;
};

} // namespace Tweens
