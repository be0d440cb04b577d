#pragma once
// TweenRotation ("Tweens.TweenRotation"): turns its object's local rotation between two sets of
// Euler angles. Each angle is lerped on its own (numerically: 350 to 10 passes through 180), or,
// with `quaternionLerp`, the rotations are interpolated along the shorter arc.

#include "tweens/tween.h"

#include "engine/math/quaternion.h"
#include "engine/math/vec.h"

namespace Tweens {

class TweenRotation : public Tween {
public:
    /// Euler angles in degrees.
    Engine::Vec3 from;
    /// Euler angles in degrees.
    Engine::Vec3 to;
    /// Spherical interpolation between the two rotations instead of per-angle lerps.
    bool quaternionLerp = false;

    /// The local rotation now.
    Engine::Quaternion value() const;
    /// Sets the local rotation.
    void SetValue(Engine::Quaternion rotation);

    /// `from` := the Euler angles of the local rotation (each in 0..360).
    void SetStartToCurrentValue() override { from = value().eulerAngles(); }
    /// `to` := the Euler angles of the local rotation (each in 0..360).
    void SetEndToCurrentValue() override { to = value().eulerAngles(); }
    /// Sets the rotation built from `from`.
    void SetCurrentValueToStart() { SetValue(Engine::Quaternion::Euler(from)); }
    /// Sets the rotation built from `to`.
    void SetCurrentValueToEnd() { SetValue(Engine::Quaternion::Euler(to)); }

    /// Turns `target` from its rotation now to `rot` over `duration` seconds, by Euler angles.
    static TweenRotation* Begin(Engine::SceneObject* target, float duration, Engine::Quaternion rot);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace Tweens
