/*
 * On creation this gathers the UI raycasters that are active at that moment, and in each frame it
 * casts the current touches against them to set one flag, which other code reads until the next
 * frame. The collider questions do not use that flag or the raycasters. They read the touches at
 * the time of the call, turn each screen position into a world point and compare the collider
 * found there by address.
 */
#include "utilities/input_touch_utility.h"

#include "engine/core/runtime.h"
#include "engine/input/collider.h"
#include "engine/input/colliders.h"
#include "engine/input/input.h"
#include "engine/input/screen_to_world.h"
#include "engine/ui/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"

ORVALE_REGISTER_TYPE(InputTouchUtility, "InputTouchUtility") {
    type.Field("isTouchInterceptingUI", &InputTouchUtility::isTouchInterceptingUI);
}

// Only the flag is copied. The raycasters, the event system and the camera start empty in the copy
// and are filled by its own OnCreation and MainCamera.
InputTouchUtility::InputTouchUtility(const InputTouchUtility& other)
    : LazySingleIstance<InputTouchUtility>(other), isTouchInterceptingUI(other.isTouchInterceptingUI) {}

void InputTouchUtility::OnCreation() {
    // Replaces the base's step: the raycasters and the event system are collected once, here.
    graphicRaycasters.clear();
    for (Engine::GraphicRaycaster* r : Engine::Runtime::Current().FindComponents<Engine::GraphicRaycaster>())
        if (r->isActiveAndEnabled())
            graphicRaycasters.emplace_back(r);
    eventSystem = Engine::EventSystem::current();
    raycastResults.clear();
}

void InputTouchUtility::EveryFrame() {
    for (const Engine::Touch& touch : Engine::Input::touches()) {
        Engine::PointerEvent event;
        event.pointerId = touch.fingerId;
        event.position = touch.position;
        for (const auto& ref : graphicRaycasters) {
            Engine::GraphicRaycaster* raycaster = ref.Get();
            // A raycaster collected at creation may be gone by now, so each reference is tested
            // before use.
            if (!raycaster)
                continue;
            // The list is empty before each cast, because OnCreation clears it and a hit clears it
            // before returning. A filled list therefore means that this cast hit something.
            raycaster->Raycast(event, raycastResults);
            if (!raycastResults.empty()) {
                raycastResults.clear();
                isTouchInterceptingUI = true;
                return;
            }
        }
    }
    // Reached only when no touch hit any raycaster, which includes a frame without touches.
    isTouchInterceptingUI = false;
}

Engine::Camera* InputTouchUtility::MainCamera() {
    if (!_mainCamera)
        _mainCamera = Engine::Camera::main();
    return _mainCamera.Get();
}

const Engine::Collider* InputTouchUtility::ColliderUnder(Engine::Vec2 screenPosition) {
    Engine::Vec2 world;
    if (Engine::Camera* camera = MainCamera()) {
        const Engine::Vec3 p = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
        world = {p.x, p.y};
    } else {
        // Without a camera, screen pixels map to the world as the input layer's mapping says.
        world = Engine::ScreenToWorld::Convert(screenPosition);
    }
    return Engine::Colliders::OverlapPoint(world);
}

bool InputTouchUtility::IsEveryTouchTouchingMe(const Engine::Collider* collider) {
    const auto& touches = Engine::Input::touches();
    // Without touches the loop below would find no mismatch and answer true, so that case is
    // refused first.
    if (touches.empty() || !collider)
        return false;
    for (const Engine::Touch& touch : touches)
        if (ColliderUnder(touch.position) != collider)
            return false;
    return true;
}

bool InputTouchUtility::IsAtLeastOneTouchTouchingMe(const Engine::Collider* collider) {
    // A null collider would otherwise match a touch that has no collider under it.
    if (!collider)
        return false;
    for (const Engine::Touch& touch : Engine::Input::touches())
        if (ColliderUnder(touch.position) == collider)
            return true;
    return false;
}
