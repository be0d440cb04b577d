#pragma once
// The touch-gesture and selection layer of a runtime: picks the selectable piece under a finger,
// makes it follow that finger and turns it with a second finger, the mouse wheel or a
// right-button drag. One per runtime, made on first use (the first running Selectable makes it),
// run in the event phase of every frame, after the input phase has gathered the touches.
//
// Gestures, as a child uses them:
// - A finger that goes down on a piece selects it (deselecting the previous one) and drags it,
//   keeping the offset from where the piece was grabbed. Lifting the finger keeps the piece
//   selected, so it can be twisted next and shows it is the one in hand.
// - With a piece selected, a second finger turns it about z by the change in angle of the line
//   between the first two fingers, wherever they are; the piece turns about its own origin.
// - A tap on the piece that is already selected (down and up within tapMaxSeconds, moving less than
//   tapSlopPixels) turns it clockwise to its next mark (Selectable::tapTurnDegrees apart) with a
//   short tween: exactly one step from a mark, a piece between marks (after a twist) to the mark
//   before it, at least a quarter step away. Marks the piece's symmetry makes look the same as now
//   are skipped; a piece that looks the same at every mark is not turned.
// - The finger that dragged a piece raises the piece's onDropped when it lifts. A dragged piece is
//   kept inside the screen's safe area (its polygon collider's outline, else its origin).
// - A press the UI claims (UIPressClaim: a button, a popup) picks no piece and deselects nothing. A
//   press on a locked (disabled) piece raises its onLockedPress.
// - A finger that goes down off every piece and lifts without a second finger joining it (a tap on
//   empty space) deselects. A canceled touch deselects nothing.
// - Desktop: the mouse is touch 0; the wheel turns the selected piece (positive notches, away from
//   the user, turn it counterclockwise); a right-button press over a piece selects it, and
//   dragging with the right button held turns the selected piece (moving right turns clockwise).
//
// Touch positions are mapped to world points through ScreenToWorld; pieces move in world space.
// Angles are degrees, counterclockwise positive on a y-up screen.

#include "engine/math/vec.h"

#include "engine/core/object.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Collider;
class Runtime;
class Selectable;

class GestureController {
public:
    /// Degrees the selected piece turns per wheel notch.
    float degreesPerWheelNotch = 15.0f;
    /// Degrees it turns per pixel of horizontal right-button drag.
    float degreesPerDragPixel = 0.5f;
    /// Screen pixels a tap's finger may move and still count as a tap.
    float tapSlopPixels = 12.0f;
    /// Seconds a tap's finger may stay down.
    float tapMaxSeconds = 0.35f;
    /// Whether dragged pieces are kept inside the screen's safe area.
    bool keepOnScreen = true;

    /// The controller of `runtime`, made and hooked into its event phase on first use; it lives as
    /// long as the runtime.
    static GestureController& For(Runtime& runtime);
    /// The controller of `runtime` if one was made, else null.
    static GestureController* ForOrNull(const Runtime* runtime);

    GestureController(const GestureController&) = delete;
    GestureController& operator=(const GestureController&) = delete;
    ~GestureController();

    /// The selected piece, or null.
    Selectable* selected() const;
    /// Makes `piece` the selected one: deselects the previous one, then raises the piece's
    /// onSelected; selecting the selected piece again raises nothing. False (nothing changes) for
    /// null or a piece that is not running.
    bool Select(Selectable* piece);
    /// Deselects the selected piece, raising its onDeselected; nothing when none is selected.
    void Deselect();
    /// The running selectable whose collider is topmost at `worldPoint`; colliders without a
    /// running selectable (a locked piece, scenery) are looked through.
    static Selectable* PickAt(Vec2 worldPoint);
    /// One frame of gestures from this frame's input; the event-phase hook calls it.
    void Update();
    /// Starts the tap turn of `piece` (the next mark clockwise, see above); false when the piece
    /// cannot turn or looks the same at every mark. A turn still running ends at its end first.
    bool TapTurn(Selectable& piece);
    /// The angle a tap turns a piece at `angle` to (degrees, counterclockwise positive), or
    /// `angle` itself when no mark looks different.
    static float TapTurnTarget(float angle, float stepDegrees, int32_t symmetry);
    /// True while a tap turn is running.
    bool isTurning() const;
    /// True while a finger drags the selected piece.
    bool isDragging() const { return m_dragFinger >= 0; }

private:
    friend class Selectable;
    struct Press {
        int fingerId = 0;
        bool onPiece = false;
        bool twisted = false;
        bool onUI = false;
        bool onSelected = false; // the piece it went down on was selected before
        bool moved = false;      // beyond the tap slop
        bool dragged = false;    // it moved the piece
        Vec2 downScreen;
        double downTime = 0;
    };
    struct TurnTween {
        Ref<Selectable> piece;
        float from = 0, to = 0, applied = 0, elapsed = 0, duration = 0;
    };

    explicit GestureController(Runtime& runtime) : m_runtime(&runtime) {}
    void OnPress(int fingerId, Vec2 world);
    void OnRelease(int fingerId, bool canceled);
    void FollowFinger();
    void TwistWithFingers();
    void TurnWithMouse();
    void Turn(float degrees);
    void TurnPiece(Selectable& piece, float degrees);
    void StepTurnTween(bool toEnd);
    Vec2 KeepOnScreen(const Selectable& piece, Vec2 target) const;
    static Selectable* LockedAt(Vec2 worldPoint);
    void EndGestures();
    /// A selected piece going away: forget it, raising onDeselected when `raise`.
    void Release(Selectable& piece, bool raise);

    Runtime* m_runtime;
    Ref<Selectable> m_selected;
    std::vector<Press> m_presses;
    int m_dragFinger = -1;
    Vec2 m_grabOffset;
    int m_twistFirst = -1, m_twistSecond = -1;
    float m_twistAngle = 0;
    TurnTween m_turn;
};

} // namespace Engine
