#include "engine/gestures/gesture_controller.h"

#include "engine/core/runtime.h"
#include "engine/gestures/selectable.h"
#include "engine/input/collider.h"
#include "engine/input/colliders.h"
#include "engine/input/input.h"
#include "engine/input/screen_to_world.h"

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
    if (m_selected.Get() == piece)
        return true;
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
    m_selected = nullptr;
}

void GestureController::Release(Selectable& piece, bool raise) {
    if (m_selected.Get() == &piece) {
        m_selected = nullptr;
        EndGestures();
    }
    if (!piece.m_selected)
        return;
    piece.m_selected = false;
    if (raise)
        piece.onDeselected.Invoke(&piece);
}

void GestureController::EndGestures() {
    m_dragFinger = -1;
    m_twistFirst = m_twistSecond = -1;
}

Selectable* GestureController::PickAt(Vec2 worldPoint) {
    for (Collider* collider : Colliders::OverlapPointAll(worldPoint)) {
        Selectable* piece = collider->sceneObject().GetComponentInParent<Selectable>();
        if (piece && piece->isActiveAndEnabled())
            return piece;
    }
    return nullptr;
}

void GestureController::Update() {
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
    if (m_twistFirst >= 0 && (!Input::FindTouch(m_twistFirst) || !Input::FindTouch(m_twistSecond)))
        m_twistFirst = m_twistSecond = -1;
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began)
            OnPress(t.fingerId, ScreenToWorld::Convert(t.position));
    }
    FollowFinger();
    TwistWithFingers();
    TurnWithMouse();
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            OnRelease(t.fingerId, t.phase == TouchPhase::Canceled);
    }
}

void GestureController::OnPress(int fingerId, Vec2 world) {
    Press press{fingerId};
    if (m_presses.empty()) {
        if (Selectable* piece = PickAt(world); piece && Select(piece)) {
            press.onPiece = true;
            m_dragFinger = fingerId;
            m_grabOffset = piece->transform().position().XY() - world;
        }
    } else if (m_selected.Get() && m_twistFirst < 0) {
        m_twistFirst = m_presses.front().fingerId;
        m_twistSecond = fingerId;
        auto first = FingerWorld(m_twistFirst);
        m_twistAngle = first ? LineAngle(*first, world) : 0.0f;
        press.twisted = true;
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
    bool emptyTap = !it->onPiece && !it->twisted && !canceled && m_presses.size() == 1;
    m_presses.erase(it);
    if (fingerId == m_dragFinger)
        m_dragFinger = -1;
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
    Vec2 target = ScreenToWorld::Convert(finger->position) + m_grabOffset;
    Vec3 now = piece->transform().position();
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
    m_twistAngle = angle;
    Turn(step);
}

void GestureController::TurnWithMouse() {
    if (Input::GetMouseButtonDown(Input::kRightButton)) {
        if (Selectable* piece = PickAt(ScreenToWorld::Convert(Input::mousePosition())))
            Select(piece);
    } else if (Input::GetMouseButton(Input::kRightButton)) {
        Turn(-Input::mouseDelta().x * degreesPerDragPixel);
    }
    Turn(Input::mouseScrollDelta() * degreesPerWheelNotch);
}

void GestureController::Turn(float degrees) {
    Selectable* piece = m_selected.Get();
    if (degrees == 0 || !std::isfinite(degrees) || !piece || !piece->canTwist || !piece->isActiveAndEnabled())
        return;
    Transform& t = piece->transform();
    t.SetRotation((Quaternion::AngleAxis(degrees, Vec3::Forward()) * t.rotation()).Normalized());
}

} // namespace Engine
