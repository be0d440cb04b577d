#pragma once
// InputTouchUtility ("InputTouchUtility"): a shared instance, living with its scene, that tells every
// frame whether any current touch lies over UI, and answers whether the touches lie on a 2D collider.
//
// It collects the active UI raycasters and the event system once, on creation; canvases created or
// activated later are not seen (after a scene change the next Instance() makes a new one).

#include "app/lazy_single_istance.h"
#include "engine/ui/pointer_event.h"

#include <vector>

namespace Engine {
class Camera;
class Collider;
class EventSystem;
class GraphicRaycaster;
} // namespace Engine

class InputTouchUtility : public LazySingleIstance<InputTouchUtility> {
public:
    InputTouchUtility() = default;
    InputTouchUtility(const InputTouchUtility& other);

    /// Whether, in the last per-frame step, at least one touch lay over UI.
    bool IsTouchInterceptingUI() const { return isTouchInterceptingUI; }
    /// True when there is at least one touch and every touch lies on `collider`.
    bool IsEveryTouchTouchingMe(const Engine::Collider* collider);
    /// True when at least one touch lies on `collider`.
    bool IsAtLeastOneTouchTouchingMe(const Engine::Collider* collider);
    /// The scene's main camera, looked up again when the cached one is missing.
    Engine::Camera* MainCamera();

    std::vector<Engine::Ref<Engine::GraphicRaycaster>> graphicRaycasters;
    Engine::Ref<Engine::EventSystem> eventSystem;
    std::vector<Engine::RaycastResult> raycastResults;
    Engine::Ref<Engine::Camera> _mainCamera;
    bool isTouchInterceptingUI = false;

protected:
    void OnCreation() override;
    void EveryFrame() override;

private:
    /// The 2D collider under a touch's screen position, through the main camera.
    const Engine::Collider* ColliderUnder(Engine::Vec2 screenPosition);
};
