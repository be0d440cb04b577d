#pragma once
// TangramSwipeSend: the disc on the send screen. The child drags it up from its resting height;
// let go fast enough it takes off through the top of the screen and raises swipeSent, let go
// slowly it falls back to rest. Its object is a UI element whose parent is a UI rectangle.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/ui/pointer_event.h"

class TangramSwipeSend : public Engine::Component,
                         public Engine::IBeginDragHandler,
                         public Engine::IDragHandler,
                         public Engine::IEndDragHandler {
public:
    /// Release speed above which the disc takes off: screen pixels moved by the pointer in its
    /// last step, scaled to a 60 Hz frame (movement × (1/60) / frame time).
    float sendTreshold = 40;
    /// The disc's resting height, as a local y in its parent.
    float startY = -195;
    /// Height (local y) at which a take-off counts as sent.
    static constexpr float kTopY = 2000;
    /// Speed lost per frame while falling back.
    static constexpr float kFallPerFrame = 9.81f;
    /// Raised when a take-off has carried the disc to the top.
    Engine::WiredEvent<> swipeSent;

    /// Stops any flight or fall and puts the disc back at startY (x and z unchanged).
    void Reset();

    /// Halts a flight or fall where it is.
    void OnBeginDrag(Engine::PointerEvent& event) override;
    /// Follows the finger vertically, never below the resting height.
    void OnDrag(Engine::PointerEvent& event) override;
    /// Takes off when the last step, scaled to a 60 Hz frame, was faster than sendTreshold, else
    /// falls back.
    void OnEndDrag(Engine::PointerEvent& event) override;
    /// `movement` over a frame of `frameSeconds`, as the movement of a 60 Hz frame.
    static float SpeedPer60HzFrame(float movement, float frameSeconds);

private:
    Engine::Routine Takeoff(float speed);
    Engine::Routine Fallback(float speed);
};
