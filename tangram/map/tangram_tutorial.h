#pragma once
// TangramTutorial: the hand that shows a child how to play the first level. It taps the tutorial
// piece until it is picked up, twists it until it is turned right, then drags it to its niche; the
// other pieces stay locked meanwhile. The tutorial ends for good once any niche of the level fills;
// until then it starts again every time the level is opened.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/math/vec.h"

#include <vector>

namespace Engine {
class Animator;
class Selectable;
} // namespace Engine
namespace Tweens {
class TweenPosition;
}
class Tan;
class TanNiche;
class TangramLevelController;

class TangramTutorial : public Engine::Component {
public:
    /// Settings key of the flag stored once the tutorial has ended.
    static constexpr const char* kStoredKey = "TangramTutorial";

    /// The level it belongs to.
    Engine::Ref<TangramLevelController> level;
    /// Parent of everything the tutorial shows, the hand included.
    Engine::Ref<Engine::SceneObject> tutorialRoot;
    /// The hand's state machine; it takes "Select", "Rotate", "Idle" and "Move".
    Engine::Ref<Engine::Animator> animator;
    /// Moves the hand, in the pieces' frame of reference.
    Engine::Ref<Tweens::TweenPosition> tween;
    /// The tutorial piece's selectable.
    Engine::Ref<Engine::Selectable> selectable;
    /// The tutorial piece.
    Engine::Ref<Tan> tan;
    /// The niche the tutorial piece belongs in.
    Engine::Ref<TanNiche> niche;
    /// The other pieces, locked while the tutorial runs.
    std::vector<Engine::Ref<Engine::Selectable>> otherSelectables;
    /// True once the tutorial has ended; mirrors the stored flag.
    bool completed = false;

    /// Shows the hand, locks the other pieces and starts the hints.
    void StartTutorial();
    /// Hides the hand, unlocks the other pieces and stores the tutorial as done.
    void StopTutorial();
    /// The level's niche-filled handler: any niche ends the tutorial.
    void OnNicheFilled(TanNiche* filled);

protected:
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    Engine::Routine TutorialRoutine();
    Engine::Routine MoveHandTo(Engine::Vec3 position, float duration, float delay);
    void Trigger(const char* name);
    void Unsubscribe();

    Engine::ListenerId m_nicheListener = 0;
    Engine::Ref<TangramLevelController> m_subscribed;
};
