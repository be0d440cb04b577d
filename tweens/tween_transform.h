#pragma once
// TweenTransform ("Tweens.TweenTransform"): carries its object from one placement to another
// object's: world position and local scale by lerp, world rotation along the shorter arc. Without
// `from` it starts from its own pose, captured once at its first update and kept for later runs.

#include "tweens/tween.h"

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vec.h"

namespace Tweens {

class TweenTransform : public Tween {
public:
    /// Where the run starts; absent: the object's own pose at its first update.
    Engine::Ref<Engine::SceneObject> from;
    /// Where the run ends; absent: the tween does nothing.
    Engine::Ref<Engine::SceneObject> to;
    /// At the end of a run, become a child of `to`, keeping the world placement.
    bool parentWhenFinished = false;

    TweenTransform() = default;
    /// A copy (cloning) keeps the settings and captures its own start pose afresh.
    TweenTransform(const TweenTransform& other);

    /// Carries `target` from its own pose to `to`'s over `duration` seconds.
    static TweenTransform* Begin(Engine::SceneObject* target, float duration, Engine::Transform* to);
    /// Carries `target` from `from`'s placement to `to`'s over `duration` seconds.
    static TweenTransform* Begin(Engine::SceneObject* target, float duration, Engine::Transform* from,
                                 Engine::Transform* to);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::Transform* mTrans = nullptr;
    Engine::Vec3 mPos;
    Engine::Quaternion mRot;
    Engine::Vec3 mScale;
};

} // namespace Tweens
