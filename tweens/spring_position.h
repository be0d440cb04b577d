#pragma once
// SpringPosition ("Tweens.SpringPosition"): moves its object towards `target` with a spring that
// does not depend on the frame rate, and calls back once when it arrives. Enabled means moving;
// it disables itself on arrival.

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"

#include <functional>

namespace Tweens {

class SpringPosition : public Engine::Component {
public:
    /// The callback called once on arrival.
    using OnFinished = std::function<void()>;

    /// The spring whose finish callback is running; absent otherwise.
    static Engine::Ref<SpringPosition> current;

    /// Position to reach (world or local, as `worldSpace` says).
    Engine::Vec3 target;
    /// Stiffness: the fraction strength × 0.001 of the distance is covered per millisecond.
    float strength = 10;
    /// Move the world position instead of the local position.
    bool worldSpace = false;
    /// Use real (unscaled) frame time.
    bool ignoreTimeScale = false;
    /// Kept for scene data; nothing reads it.
    bool updateScrollView = false;
    /// Called once on arrival; may be empty.
    OnFinished onFinished;

    SpringPosition() = default;
    /// A copy (cloning) keeps the settings but not the callback, and computes its threshold afresh.
    SpringPosition(const SpringPosition& other);

    /// Finds or adds the spring on `target` and sends it towards `pos`; a spring that is not
    /// running starts afresh, one that is keeps its arrival threshold. Null for a missing object.
    static SpringPosition* Begin(Engine::SceneObject* target, Engine::Vec3 pos, float strength);

protected:
    void BeforeFirstFrame() override;
    void EveryFrame() override;

private:
    Engine::Transform* mTrans = nullptr;
    float mThreshold = 0;
};

} // namespace Tweens
