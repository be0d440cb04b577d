/*
 * Lets the player select, drag and turn pieces with fingers or the mouse, through one controller
 * per runtime that updates in the Events phase. An update advances a running tap turn, drops stale
 * handles and fingers, takes new presses, applies movement and handles releases last. The
 * selection lives both in m_selected and in the piece's own flag, which Select and Release keep in
 * step. The first finger down picks and drags, a second one twists, and whether a release is a
 * tap, a drop or a deselect is read from its Press record. Rotation from every source ends in
 * TurnPiece.
 */
#include "engine/gestures/gesture_controller.h"

#include "engine/core/runtime.h"
#include "engine/gestures/selectable.h"
#include "engine/input/collider.h"
#include "engine/input/colliders.h"
#include "engine/input/input.h"
#include "engine/input/collider_polygon.h"
#include "engine/input/screen_to_world.h"
#include "engine/input/ui_press_claim.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Engine {

namespace {

// NOTE: never destroyed: a controller goes away with its runtime's hooks, which may happen during
// static destruction, after a function-local table would already be gone.
std::vector<GestureController*>& Controllers() {
    static auto* controllers = new std::vector<GestureController*>();
    return *controllers;
}

// Angle of the line a → b, degrees counterclockwise from +x.
float LineAngle(Vec2 a, Vec2 b) {
    return std::atan2(b.y - a.y, b.x - a.x) * kRad2Deg;
}

// The signed turn from one angle to another, −180..180.
float AngleStep(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From 170 to -170 the
    // difference is -340, which becomes a turn of +20; without this, a twist across the ±180 seam
    // would spin the piece almost all the way round.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

std::optional<Vec2> FingerWorld(int fingerId) {
    if (auto t = Input::FindTouch(fingerId))
        return ScreenToWorld::Convert(t->position);
    return std::nullopt;
}

} // namespace

GestureController& GestureController::For(Runtime& runtime) {
    if (GestureController* existing = ForOrNull(&runtime))
        return *existing;
    std::shared_ptr<GestureController> controller(new GestureController(runtime));
    // The table holds plain pointers and owns nothing; the destructor takes the entry out again,
    // so ForOrNull never returns a controller that is gone.
    Controllers().push_back(controller.get());
    // The hook owns the controller: it goes when the runtime's hooks go.
    runtime.AddHook(FramePhase::Events, [controller] { controller->Update(); });
    return *controller;
}

GestureController* GestureController::ForOrNull(const Runtime* runtime) {
    if (!runtime)
        return nullptr;
    for (GestureController* c : Controllers())
        if (c->m_runtime == runtime)
            return c;
    return nullptr;
}

GestureController::~GestureController() {
    std::erase(Controllers(), this);
}

Selectable* GestureController::selected() const {
    return m_selected.Get();
}

bool GestureController::Select(Selectable* piece) {
    if (!piece || !piece->isActiveAndEnabled())
        return false;
    // Selecting the selected piece again succeeds without raising its events or ending a drag.
    if (m_selected.Get() == piece)
        return true;
    // The old piece is released, and its event raised, before the new one is marked. EndGestures
    // is called separately because Deselect doesn't reach it when nothing was selected. Both
    // selection marks are set before onSelected, so a handler already sees the new state.
    Deselect();
    EndGestures();
    m_selected = piece;
    piece->m_selected = true;
    piece->onSelected.Invoke(piece);
    return true;
}

void GestureController::Deselect() {
    if (Selectable* piece = m_selected.Get())
        Release(*piece, true);
    // Release has already cleared a live piece; this also drops a handle whose piece is gone.
    m_selected = nullptr;
}

void GestureController::Release(Selectable& piece, bool raise) {
    if (m_selected.Get() == &piece) {
        // Cleared before the event, so a handler that asks for the selection doesn't get the piece
        // being released.
        m_selected = nullptr;
        EndGestures();
    }
    // Makes a second release harmless: onDeselected is raised once per selection, and not at all
    // when `raise` is false.
    if (!piece.m_selected)
        return;
    piece.m_selected = false;
    if (raise)
        piece.onDeselected.Invoke(&piece);
}

void GestureController::EndGestures() {
    // -1 means no finger. m_presses is left alone, so fingers still down keep counting and the
    // next press is not mistaken for a first one.
    m_dragFinger = -1;
    m_twistFirst = m_twistSecond = -1;
}

Selectable* GestureController::PickAt(Vec2 worldPoint) {
    // Colliders without a usable Selectable are passed over, so a disabled piece doesn't block
    // another at the same point. The lookup goes up through the parents, so a collider on a child
    // object picks the whole piece.
    for (Collider* collider : Colliders::OverlapPointAll(worldPoint)) {
        Selectable* piece = collider->sceneObject().GetComponentInParent<Selectable>();
        if (piece && piece->isActiveAndEnabled())
            return piece;
    }
    return nullptr;
}

Selectable* GestureController::LockedAt(Vec2 worldPoint) {
    for (Collider* collider : Colliders::OverlapPointAll(worldPoint)) {
        Selectable* piece = collider->sceneObject().GetComponentInParent<Selectable>();
        // Locked means that the object is active but its Selectable is switched off. OnPress asks
        // for this only after PickAt found nothing.
        if (piece && piece->sceneObject().activeInHierarchy() && !piece->enabled())
            return piece;
    }
    return nullptr;
}

float GestureController::TapTurnTarget(float angle, float stepDegrees, int32_t symmetry) {
    // Written as a negation so that a NaN step is refused too. Returning the angle unchanged tells
    // TapTurn there is nothing to do.
    if (!(stepDegrees > 0) || !std::isfinite(angle))
        return angle;
    const float sym = symmetry > 0 ? static_cast<float>(symmetry) : 360.0f;
    // The mark before the angle, at least a quarter step away, so every tap is a turn one can see;
    // from a mark that is exactly one step.
    float turn = angle - std::floor((angle - stepDegrees * 0.25f) / stepDegrees) * stepDegrees;
    auto looksSame = [sym](float t) {
        // Remainders just above 0 and just below `sym` both count as a full repeat, which absorbs
        // rounding errors.
        const float r = std::fmod(t, sym);
        return r < 0.01f || r > sym - 0.01f;
    };
    // A turn that leaves the piece looking the same is lengthened step by step. With symmetry 90
    // and step 90, the turns 90, 180, 270 and 360 all look alike, so the loop stops at 360 and the
    // angle is returned unchanged.
    while (looksSame(turn) && turn < 360.0f)
        turn += stepDegrees;
    if (looksSame(turn))
        return angle;
    return angle - turn;
}

bool GestureController::isTurning() const {
    return m_turn.piece.Get() != nullptr;
}

bool GestureController::TapTurn(Selectable& piece) {
    // A turn still running is finished first, so `from` is its end angle and quick taps add up: a
    // tap during a turn from 90 to 45 jumps to 45 and starts from there.
    StepTurnTween(true);
    if (!piece.canTwist || !piece.isActiveAndEnabled())
        return false;
    const float from = piece.transform().eulerAngles().z;
    const float to = TapTurnTarget(from, piece.tapTurnDegrees, piece.turnSymmetry);
    if (to == from)
        return false;
    // The angle applied so far starts at `from`, and a negative duration counts as zero. The step
    // right after starts the motion in the same frame and completes a turn of zero duration at
    // once.
    m_turn = {Ref<Selectable>(&piece), from, to, from, 0, std::max(piece.tapTurnDuration, 0.0f)};
    StepTurnTween(false);
    return true;
}

void GestureController::StepTurnTween(bool toEnd) {
    Selectable* piece = m_turn.piece.Get();
    if (!piece) {
        m_turn = {};
        return;
    }
    // A piece that was locked meanwhile (it snapped) is turned by whoever locked it.
    if (!piece->isActiveAndEnabled()) {
        m_turn = {};
        return;
    }
    m_turn.elapsed += toEnd ? m_turn.duration : Time::deltaTime();
    // A duration of zero counts as finished, which also avoids dividing by it.
    float t = m_turn.duration > 0 ? std::min(m_turn.elapsed / m_turn.duration, 1.0f) : 1.0f;
    if (toEnd)
        t = 1;
    // Smoothstep: slow at both ends, with 0, 0.5 and 1 mapping to themselves and 0.25 to about
    // 0.16.
    const float eased = t * t * (3 - 2 * t);
    const float angle = m_turn.from + (m_turn.to - m_turn.from) * eased;
    // Only the difference since the last step is turned. From 90 to 45, the halfway angle is 67.5,
    // so -22.5 has been applied by then; a rotation made by other code meanwhile is added to, not
    // overwritten.
    TurnPiece(*piece, angle - m_turn.applied);
    m_turn.applied = angle;
    if (t >= 1)
        m_turn = {};
}

Vec2 GestureController::KeepOnScreen(const Selectable& piece, Vec2 target) const {
    if (!keepOnScreen)
        return target;
    const Rect safe = Platform::Display().GetSafeArea();
    // An empty safe area gives nothing to clamp to, so the target passes through.
    if (safe.width <= 0 || safe.height <= 0)
        return target;
    const Vec2 lo = ScreenToWorld::Convert(safe.position());
    const Vec2 hi = ScreenToWorld::Convert({safe.xMax(), safe.yMax()});
    // The outline's reach from the piece's origin, as it is turned now.
    const Transform& t = piece.transform();
    const Vec2 origin = t.position().XY();
    // Starting from zero keeps the origin inside the reach; a piece without a polygon is held on
    // screen by its origin alone.
    Vec2 reachLo{0, 0}, reachHi{0, 0};
    if (auto* outline = piece.GetComponent<ColliderPolygon>())
        for (Vec2 p : outline->points) {
            const Vec2 w = t.TransformPoint(Vec3(p)).XY() - origin;
            reachLo = {std::min(reachLo.x, w.x), std::min(reachLo.y, w.y)};
            reachHi = {std::max(reachHi.x, w.x), std::max(reachHi.y, w.y)};
        }
    auto clampAxis = [](float v, float min, float max) {
        // The limits cross when the outline is larger than the safe area; the piece is then
        // centred, as std::clamp requires min not to exceed max.
        return min > max ? (min + max) * 0.5f : std::clamp(v, min, max);
    };
    // With the area from -5 to 5 and a reach of -1 to 2, the origin may lie between -4 and 3. The
    // corners are sorted per axis because the conversion from screen to world may flip them.
    return {clampAxis(target.x, std::min(lo.x, hi.x) - reachLo.x, std::max(lo.x, hi.x) - reachHi.x),
            clampAxis(target.y, std::min(lo.y, hi.y) - reachLo.y, std::max(lo.y, hi.y) - reachHi.y)};
}

void GestureController::Update() {
    StepTurnTween(false);
    // A piece destroyed without a disable step (its scene closed) leaves a dead handle behind.
    if (!m_selected.IsNull() && !m_selected.Get()) {
        m_selected = nullptr;
        EndGestures();
    }
    // Fingers input no longer reports (its state was reset) would keep the next press from
    // counting as a first finger.
    std::erase_if(m_presses, [](const Press& p) { return !Input::FindTouch(p.fingerId); });
    if (m_dragFinger >= 0 && !Input::FindTouch(m_dragFinger))
        m_dragFinger = -1;
    // A twist needs both fingers, so losing either one ends it.
    if (m_twistFirst >= 0 && (!Input::FindTouch(m_twistFirst) || !Input::FindTouch(m_twistSecond)))
        m_twistFirst = m_twistSecond = -1;
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began)
            OnPress(t.fingerId, ScreenToWorld::Convert(t.position));
    }
    FollowFinger();
    TwistWithFingers();
    TurnWithMouse();
    // Releases come after the movement steps, so the finger's last position has been applied and
    // its press marked as moved before OnRelease tells a tap from a drop.
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            OnRelease(t.fingerId, t.phase == TouchPhase::Canceled);
    }
}

void GestureController::OnPress(int fingerId, Vec2 world) {
    Press press{fingerId};
    if (auto t = Input::FindTouch(fingerId))
        press.downScreen = t->position;
    press.downTime = Time::unscaledTime();
    // The press is added to m_presses only at the end, so here the list holds just the fingers
    // that were down before. Only a first finger can pick a piece.
    if (m_presses.empty()) {
        if (UIPressClaim::Claims(press.downScreen)) {
            press.onUI = true;
        } else if (Selectable* piece = PickAt(world)) {
            // Read before Select, which would make it true for every picked piece. A tap turns a
            // piece only if it was selected before the press.
            press.onSelected = piece == m_selected.Get();
            if (Select(piece)) {
                press.onPiece = true;
                // Set after Select, because selecting a new piece ends all gestures and would
                // reset it. The offset keeps the grabbed spot under the finger: with the piece at
                // x 3 and the finger at 2.5, the offset is 0.5 and the piece doesn't jump.
                m_dragFinger = fingerId;
                m_grabOffset = piece->transform().position().XY() - world;
            }
        } else if (Selectable* locked = LockedAt(world)) {
            locked->onLockedPress.Invoke(locked);
        }
    } else if (m_selected.Get() && m_twistFirst < 0) {
        // The second finger may land anywhere, even off the piece. m_dragFinger stays as it is, so
        // the first finger can go on dragging during the twist.
        m_twistFirst = m_presses.front().fingerId;
        m_twistSecond = fingerId;
        auto first = FingerWorld(m_twistFirst);
        // The starting angle is recorded so the twist is measured from here and the piece doesn't
        // jump when the second finger lands.
        m_twistAngle = first ? LineAngle(*first, world) : 0.0f;
        press.twisted = true;
        // Every finger already down is marked as well, so lifting them after a twist neither turns
        // the piece by a tap nor clears the selection.
        for (Press& p : m_presses)
            p.twisted = true;
    }
    m_presses.push_back(press);
}

void GestureController::OnRelease(int fingerId, bool canceled) {
    auto it = std::find_if(m_presses.begin(), m_presses.end(),
                           [fingerId](const Press& p) { return p.fingerId == fingerId; });
    if (it == m_presses.end())
        return;
    const Press press = *it;
    // A lone press that took hold of no piece clears the selection on release, however long it
    // lasted; a press on a locked piece counts as well.
    bool emptyTap = !press.onPiece && !press.onUI && !press.twisted && !canceled && m_presses.size() == 1;
    bool tap = press.onPiece && press.onSelected && !press.moved && !press.twisted && !canceled &&
               Time::unscaledTime() - press.downTime <= tapMaxSeconds;
    m_presses.erase(it);
    Selectable* piece = m_selected.Get();
    if (fingerId == m_dragFinger) {
        m_dragFinger = -1;
        // A tap takes precedence over a drop: small movement within the slop may have set
        // `dragged`, but a tap doesn't raise onDropped.
        if (piece && tap)
            TapTurn(*piece);
        else if (piece && press.dragged && !canceled)
            piece->onDropped.Invoke(piece);
    }
    if (fingerId == m_twistFirst || fingerId == m_twistSecond)
        m_twistFirst = m_twistSecond = -1;
    if (emptyTap)
        Deselect();
}

void GestureController::FollowFinger() {
    Selectable* piece = m_selected.Get();
    if (!piece || m_dragFinger < 0 || !piece->canMove || !piece->isActiveAndEnabled())
        return;
    auto finger = Input::FindTouch(m_dragFinger);
    if (!finger || (finger->deltaPosition == Vec2{} && finger->phase != TouchPhase::Began))
        return; // a still finger leaves the piece to whatever else moves it
    for (Press& p : m_presses)
        if (p.fingerId == m_dragFinger) {
            // Measured from where the finger went down and never reset during the press, so a
            // finger that wanders off and returns is no longer a tap.
            if ((finger->position - p.downScreen).Magnitude() > tapSlopPixels)
                p.moved = true;
            if (finger->phase != TouchPhase::Began)
                p.dragged = true;
        }
    Vec2 target = KeepOnScreen(*piece, ScreenToWorld::Convert(finger->position) + m_grabOffset);
    Vec3 now = piece->transform().position();
    // The position is written only when it changes, and z is kept as it was.
    if (!(now.XY() == target))
        piece->transform().SetPosition(Vec3(target, now.z));
}

void GestureController::TwistWithFingers() {
    if (m_twistFirst < 0)
        return;
    auto a = FingerWorld(m_twistFirst);
    auto b = FingerWorld(m_twistSecond);
    if (!a || !b)
        return;
    float angle = LineAngle(*a, *b);
    float step = AngleStep(m_twistAngle, angle);
    // Stored each frame, even if Turn then refuses the step, so movement made while the piece
    // can't twist isn't caught up on later.
    m_twistAngle = angle;
    Turn(step);
}

void GestureController::TurnWithMouse() {
    if (Input::GetMouseButtonDown(Input::kRightButton)) {
        // Returns before the wheel is read, so the whole mouse step is skipped in a frame where
        // the right button goes down on UI.
        if (UIPressClaim::Claims(Input::mousePosition()))
            return;
        if (Selectable* piece = PickAt(ScreenToWorld::Convert(Input::mousePosition())))
            Select(piece);
    } else if (Input::GetMouseButton(Input::kRightButton)) {
        // The minus makes a drag to the right turn clockwise: 10 pixels at 0.5 degrees each give
        // -5.
        Turn(-Input::mouseDelta().x * degreesPerDragPixel);
    }
    // Runs in frames without wheel movement too; Turn ignores zero.
    Turn(Input::mouseScrollDelta() * degreesPerWheelNotch);
}

void GestureController::Turn(float degrees) {
    Selectable* piece = m_selected.Get();
    // The shared gate for twist, right-button drag and wheel. The finite check keeps a bad input
    // value out of the piece's rotation.
    if (degrees == 0 || !std::isfinite(degrees) || !piece || !piece->canTwist || !piece->isActiveAndEnabled())
        return;
    // A twist takes over from a tap turn still running.
    if (m_turn.piece.Get() == piece)
        StepTurnTween(true);
    TurnPiece(*piece, degrees);
}

void GestureController::TurnPiece(Selectable& piece, float degrees) {
    if (degrees == 0 || !std::isfinite(degrees))
        return;
    Transform& t = piece.transform();
    // The new turn is multiplied in front, so it goes around the fixed forward axis and not the
    // piece's own, possibly tilted one. Normalizing keeps rounding errors from building up over
    // many small turns.
    t.SetRotation((Quaternion::AngleAxis(degrees, Vec3::Forward()) * t.rotation()).Normalized());
}

} // namespace Engine
