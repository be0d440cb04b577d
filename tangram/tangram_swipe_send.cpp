#include "tangram/tangram_swipe_send.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

ORVALE_REGISTER_TYPE(TangramSwipeSend, "TangramSwipeSend") {
    type.Field("sendTreshold", &TangramSwipeSend::sendTreshold)
        .Field("startY", &TangramSwipeSend::startY)
        .Field("swipeSent", &TangramSwipeSend::swipeSent)
        .Operation("Reset", &TangramSwipeSend::Reset);
}

void TangramSwipeSend::Reset() {
    StopAllRoutines();
    Engine::Vec3 p = transform().localPosition;
    p.y = startY;
    transform().localPosition = p;
}

void TangramSwipeSend::OnBeginDrag(Engine::PointerEvent& /*event*/) {
    StopAllRoutines();
}

void TangramSwipeSend::OnDrag(Engine::PointerEvent& event) {
    Engine::UIRect* parent = nullptr;
    if (Engine::Transform* p = transform().parent())
        parent = p->sceneObject().GetComponent<Engine::UIRect>();
    Engine::Vec2 local;
    if (!parent || !Engine::UIRect::ScreenPointToLocalPointInRectangle(*parent, event.position, local)) {
        Engine::Log::Error(
            "[TangramSendController] The disc's parent is not a UI rectangle that maps the pointer",
            &sceneObject());
        return;
    }
    Engine::Vec3 p = transform().localPosition;
    p.y = std::max(startY, local.y);
    transform().localPosition = p;
}

float TangramSwipeSend::SpeedPer60HzFrame(float movement, float frameSeconds) {
    // A frame time that is not a positive number (a paused or broken clock) reads as a 60 Hz frame.
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds))
        return movement;
    return movement * (1.0f / 60.0f) / frameSeconds;
}

void TangramSwipeSend::OnEndDrag(Engine::PointerEvent& event) {
    // The pointer's last step is as long as the last frame: on a 120 or 144 Hz display the same
    // flick moves half as far or less per frame. The threshold means units per 60 Hz frame.
    const float speed = SpeedPer60HzFrame(event.delta.Magnitude(), Engine::Time::unscaledDeltaTime());
    if (speed > sendTreshold)
        StartRoutine(Takeoff(speed));
    else
        StartRoutine(Fallback(speed));
}

Engine::Routine TangramSwipeSend::Takeoff(float speed) {
    while (true) {
        const float y = transform().localPosition.y;
        if (y >= kTopY)
            break;
        transform().localPosition = {0, y + speed, 0};
        co_await Engine::NextFrame{};
    }
    swipeSent.Invoke();
}

Engine::Routine TangramSwipeSend::Fallback(float speed) {
    while (true) {
        const float y = transform().localPosition.y;
        if (y <= startY)
            break;
        speed -= kFallPerFrame;
        transform().localPosition = {0, std::max(y + speed, startY), 0};
        co_await Engine::NextFrame{};
    }
}
