#pragma once
// TweenPosition ("Tweens.TweenPosition"): moves its object's local position, or its world
// position with `worldSpace`, from `from` to `to`, extrapolating when a curve leaves 0..1.

#include "tweens/tween.h"

#include "engine/math/vec.h"

namespace Tweens {

class TweenPosition : public Tween {
public:
    Engine::Vec3 from;
    Engine::Vec3 to;
    /// Drive the world position instead of the local position.
    bool worldSpace = false;

    /// The position now, world or local as `worldSpace` says.
    Engine::Vec3 value() const;
    /// Moves the object; world or local as `worldSpace` says.
    void SetValue(Engine::Vec3 position);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Puts the object at `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Puts the object at `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Moves `target` from where it is to `pos` (local position) over `duration` seconds.
    static TweenPosition* Begin(Engine::SceneObject* target, float duration, Engine::Vec3 pos);
    /// The same in the space `worldSpace` names, which is set before the start is read.
    static TweenPosition* Begin(Engine::SceneObject* target, float duration, Engine::Vec3 pos,
                                bool worldSpace);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace Tweens
