/*
 * Moves a content rect within a view rect in response to drags, the wheel and code. The drag and
 * wheel handlers turn input into a new anchored position, corrected at the edges as the movement
 * type asks. AfterUpdates does what needs time: springing back, gliding on, measuring drag speed
 * and raising onValueChanged. Both sides share the velocity and the dragging and scrolling flags,
 * so AfterUpdates leaves the content where it is during a drag.
 */
#include "engine/ui/scroll_view.h"

#include "engine/core/runtime.h"
#include "engine/math/mathf.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace Engine {

struct ScrollViewFields {
    static constexpr auto content = &ScrollView::m_content;
    static constexpr auto viewport = &ScrollView::m_viewport;
    static constexpr auto horizontal = &ScrollView::m_horizontal;
    static constexpr auto vertical = &ScrollView::m_vertical;
    static constexpr auto movementType = &ScrollView::m_movementType;
    static constexpr auto elasticity = &ScrollView::m_elasticity;
    static constexpr auto inertia = &ScrollView::m_inertia;
    static constexpr auto decelerationRate = &ScrollView::m_decelerationRate;
    static constexpr auto scrollSensitivity = &ScrollView::m_scrollSensitivity;
    static constexpr auto clipContent = &ScrollView::m_clipContent;
};

} // namespace Engine

using Engine::ScrollView;
using Engine::ScrollViewFields;

ORVALE_REGISTER_TYPE(ScrollView, "Engine.ScrollView") {
    type.Field("content", ScrollViewFields::content)
        .Field("viewport", ScrollViewFields::viewport)
        .Field("horizontal", ScrollViewFields::horizontal)
        .Field("vertical", ScrollViewFields::vertical)
        .Field("movementType", ScrollViewFields::movementType)
        .Field("elasticity", ScrollViewFields::elasticity)
        .Field("inertia", ScrollViewFields::inertia)
        .Field("decelerationRate", ScrollViewFields::decelerationRate)
        .Field("scrollSensitivity", ScrollViewFields::scrollSensitivity)
        .Field("clipContent", ScrollViewFields::clipContent)
        .Field("onValueChanged", &ScrollView::onValueChanged)
        .Operation("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition)
        .Operation("SetVerticalNormalizedPosition", &ScrollView::SetVerticalNormalizedPosition)
        .Operation("StopMovement", &ScrollView::StopMovement);
}

namespace Engine {

// Steps current towards target and updates velocity, which the caller must keep between calls.
// From 0 to 10 at rest, with smoothTime 0.1 and dt 0.1, omega is 20 and decay 1/6.8, giving about
// 5.59 and a velocity of about 58.8.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0)
        return current;
    // A critically damped spring, integrated with a rational approximation of its exponential.
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // A step that passes the target lands on it and stops, so the spring does not swing to the
    // other side.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

namespace {

// How far content dragged `over` units past an edge actually moves: ever less, never more than
// the view's size, so the edge feels like a rubber band.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0)
        return 0;
    // With a view of 100, 100 past the edge shows as about 35.5 and 1000 as about 84.6; the sign
    // follows over.
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

float Axis(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

void SetAxis(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

} // namespace

// Leaves out velocity, drag and wheel state, so a clone does not take over its source's motion. A
// new setting has to be added to this list by hand.
ScrollView::ScrollView(const ScrollView& other)
    : Component(other), IInitializePotentialDragHandler(other), IBeginDragHandler(other), IDragHandler(other),
      IEndDragHandler(other), IScrollHandler(other), onValueChanged(other.onValueChanged),
      m_content(other.m_content), m_viewport(other.m_viewport), m_horizontal(other.m_horizontal),
      m_vertical(other.m_vertical), m_movementType(other.m_movementType), m_elasticity(other.m_elasticity),
      m_inertia(other.m_inertia), m_decelerationRate(other.m_decelerationRate),
      m_scrollSensitivity(other.m_scrollSensitivity), m_clipContent(other.m_clipContent) {}

UIRect* ScrollView::content() const {
    return m_content.Get();
}

void ScrollView::SetContent(UIRect* content) {
    m_content = content;
    // Drops the position baseline, so the next AfterUpdates does not read the switch of content as
    // movement, with a false velocity or change event.
    m_hasPrevious = false;
}

UIRect* ScrollView::viewport() const {
    return m_viewport.Get();
}

void ScrollView::SetViewport(UIRect* viewport) {
    m_viewport = viewport;
}

UIRect* ScrollView::ViewRect() const {
    if (UIRect* v = m_viewport.Get())
        return v;
    return GetComponent<UIRect>();
}

void ScrollView::OnEnabled() {
    m_hasPrevious = false;
}

// Without this, a view disabled in mid drag would still count as dragged when enabled again, and
// AfterUpdates would not move it.
void ScrollView::OnDisabled() {
    m_dragging = false;
    m_scrolling = false;
    m_velocity = {0, 0};
}

Rect ScrollView::viewBounds() {
    UIRect* v = ViewRect();
    return v ? v->rect() : Rect{};
}

// Boxes the content in the view's local space as it would lie after a move by delta, without
// moving it. Taking the extremes of all four corners makes the box enclose rotated content too.
Rect ScrollView::ContentBoundsAfter(Vec2 delta) {
    UIRect* c = content();
    UIRect* v = ViewRect();
    if (!c || !v)
        return {};
    auto corners = c->GetWorldCorners();
    v->Refresh();
    const Transform& vt = v->transform();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = vt.InverseTransformPoint(corners[i]);
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    Rect b = Rect::MinMaxRect(x0 + delta.x, y0 + delta.y, x1 + delta.x, y1 + delta.y);
    // Content smaller than the view behaves as if it filled the view around its pivot, so it
    // rests where its pivot puts it instead of sliding freely.
    const Rect view = v->rect();
    const Vec2 pivot = c->pivot();
    if (b.width < view.width) {
        const float excess = view.width - b.width;
        // In a view spanning 0 to 100, content at 30 to 70 with pivot 0.5 has an excess of 60, so
        // the box starts 30 further left and spans 0 to 100.
        b.x -= excess * pivot.x;
        b.width = view.width;
    }
    if (b.height < view.height) {
        const float excess = view.height - b.height;
        b.y -= excess * pivot.y;
        b.height = view.height;
    }
    return b;
}

Rect ScrollView::contentBounds() {
    return ContentBoundsAfter({0, 0});
}

// Returns the move that closes a gap between content and view edge after delta, zero on an axis
// without one. With the view at 0 to 100 and content at 10 to 210, offset.x is -10.
// ContentBoundsAfter widens the box to at least the view's size, so opposite gaps are not open
// together.
Vec2 ScrollView::CalculateOffset(Vec2 delta) {
    Vec2 offset{0, 0};
    if (m_movementType == MovementType::Unrestricted)
        return offset;
    const Rect view = viewBounds();
    const Rect b = ContentBoundsAfter(delta);
    if (m_horizontal) {
        if (b.xMin() > view.xMin())
            offset.x = view.xMin() - b.xMin();
        else if (b.xMax() < view.xMax())
            offset.x = view.xMax() - b.xMax();
    }
    if (m_vertical) {
        if (b.yMax() < view.yMax())
            offset.y = view.yMax() - b.yMax();
        else if (b.yMin() > view.yMin())
            offset.y = view.yMin() - b.yMin();
    }
    return offset;
}

void ScrollView::SetContentAnchoredPosition(Vec2 position) {
    UIRect* c = content();
    if (!c)
        return;
    const Vec2 current = c->anchoredPosition();
    if (!m_horizontal)
        position.x = current.x;
    if (!m_vertical)
        position.y = current.y;
    if (position != current)
        c->SetAnchoredPosition(position);
}

// 0 shows the content's left end and 1 its right end; past an edge the value leaves that range.
// With the view at 0 to 100 and content at -50 to 250, 200 is hidden and the result is 50 / 200 =
// 0.25.
float ScrollView::horizontalNormalizedPosition() {
    const Rect view = viewBounds(), b = contentBounds();
    const float hidden = b.width - view.width;
    if (hidden <= 0)
        return view.xMin() > b.xMin() ? 1.0f : 0.0f;
    return (view.xMin() - b.xMin()) / hidden;
}

float ScrollView::verticalNormalizedPosition() {
    const Rect view = viewBounds(), b = contentBounds();
    const float hidden = b.height - view.height;
    if (hidden <= 0)
        return view.yMin() > b.yMin() ? 1.0f : 0.0f;
    return (view.yMin() - b.yMin()) / hidden;
}

Vec2 ScrollView::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
    SetHorizontalNormalizedPosition(position.x);
    SetVerticalNormalizedPosition(position.y);
}

// Inverse of horizontalNormalizedPosition: with 200 hidden and the view starting at 0, a value of
// 0.25 wants the content's left edge at -50. The value is not clamped, and the move is made even
// when horizontal scrolling is off.
void ScrollView::SetHorizontalNormalizedPosition(float value) {
    UIRect* c = content();
    if (!c)
        return;
    const Rect view = viewBounds(), b = contentBounds();
    const float hidden = b.width - view.width;
    const float wantedMin = view.xMin() - value * hidden;
    const float move = wantedMin - b.xMin();
    if (std::abs(move) > 0.0001f) {
        Vec2 p = c->anchoredPosition();
        c->SetAnchoredPosition({p.x + move, p.y});
        // The old glide would otherwise carry the content away from the position just set.
        m_velocity.x = 0;
    }
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    UIRect* c = content();
    if (!c)
        return;
    const Rect view = viewBounds(), b = contentBounds();
    const float hidden = b.height - view.height;
    const float wantedMin = view.yMin() - value * hidden;
    const float move = wantedMin - b.yMin();
    if (std::abs(move) > 0.0001f) {
        Vec2 p = c->anchoredPosition();
        c->SetAnchoredPosition({p.x, p.y + move});
        m_velocity.y = 0;
    }
}

void ScrollView::OnInitializePotentialDrag(PointerEvent& event) {
    if (event.button != 0)
        return;
    m_velocity = {0, 0};
}

void ScrollView::OnBeginDrag(PointerEvent& event) {
    if (event.button != 0 || !isActiveAndEnabled() || !content())
        return;
    UIRect* v = ViewRect();
    if (!v)
        return;
    m_pointerStartLocal = {0, 0};
    // Measured from the press, so the content stays under the finger across the drag threshold.
    UIRect::ScreenPointToLocalPointInRectangle(*v, event.pressPosition, m_pointerStartLocal);
    m_contentStartPosition = content()->anchoredPosition();
    m_dragging = true;
}

void ScrollView::OnDrag(PointerEvent& event) {
    if (!m_dragging || event.button != 0 || !isActiveAndEnabled() || !content())
        return;
    UIRect* v = ViewRect();
    Vec2 local;
    if (!v || !UIRect::ScreenPointToLocalPointInRectangle(*v, event.position, local))
        return;
    // Worked out from the start of the drag rather than the last event, so edge corrections do not
    // add up from one event to the next.
    Vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    const Vec2 offset = CalculateOffset(position - content()->anchoredPosition());
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        const Rect view = viewBounds();
        // The offset has already put the content back at the edge; this returns part of the
        // overshoot. In a view of 100, an offset of -100 leaves the content about 35.5 past the
        // edge.
        if (offset.x != 0)
            position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0)
            position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(PointerEvent& event) {
    if (event.button != 0)
        return;
    // The velocity stays, so AfterUpdates can let the content glide on.
    m_dragging = false;
}

void ScrollView::OnScroll(PointerEvent&, Vec2 delta) {
    UIRect* c = content();
    if (!isActiveAndEnabled() || !c)
        return;
    // A view that only scrolls sideways takes the wheel sideways.
    if (!m_vertical)
        delta = {-delta.y, 0};
    Vec2 position = c->anchoredPosition() + Vec2{delta.x, -delta.y} * m_scrollSensitivity;
    if (m_movementType == MovementType::Clamped)
        position += CalculateOffset(position - c->anchoredPosition());
    m_scrolling = true;
    SetContentAnchoredPosition(position);
}

void ScrollView::AfterUpdates() {
    UIRect* c = content();
    Runtime* rt = Runtime::CurrentOrNull();
    if (!c || !rt)
        return;
    const float dt = rt->realDelta();
    if (dt <= 0)
        return;
    const Vec2 offset = CalculateOffset({0, 0});
    if (!m_dragging && (offset != Vec2{0, 0} || m_velocity != Vec2{0, 0})) {
        const Vec2 start = c->anchoredPosition();
        Vec2 position = start;
        for (int axis = 0; axis < 2; ++axis) {
            float v = Axis(m_velocity, axis);
            if (m_movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                // After a wheel step the spring gets three times the smoothing time, so it pulls
                // back more gently.
                const float smooth = m_scrolling ? m_elasticity * 3 : m_elasticity;
                const float p = Axis(start, axis);
                SetAxis(position, axis, SmoothDamp(p, p + Axis(offset, axis), v, smooth, dt));
                if (std::abs(v) < 1)
                    v = 0;
            } else if (m_inertia) {
                // The rate is the share of speed kept after one second, so the slowdown does not
                // depend on the frame rate: at 0.25, a dt of 0.5 halves the speed.
                v *= std::pow(Clamp01(m_decelerationRate), dt);
                if (std::abs(v) < 1)
                    v = 0;
                SetAxis(position, axis, Axis(position, axis) + v * dt);
            } else {
                v = 0;
            }
            SetAxis(m_velocity, axis, v);
        }
        // Cuts a glide off at the edge before anything is written; position - start is the move
        // still to be made.
        if (m_movementType == MovementType::Clamped)
            position += CalculateOffset(position - start);
        SetContentAnchoredPosition(position);
    }
    const Vec2 now = c->anchoredPosition();
    if (m_dragging && m_inertia && m_hasPrevious) {
        // The release velocity follows the last few frames of the drag, not only the very last.
        const Vec2 frameVelocity = (now - m_previousPosition) / dt;
        // At a dt of 0.02 the weight is 0.2, so a frame at 500 takes a velocity of 0 to 100; from
        // 0.1 seconds up, the frame's own velocity is used. Holding still before the release
        // therefore lets the speed fade.
        m_velocity = Vec2::LerpUnclamped(m_velocity, frameVelocity, std::min(dt * 10, 1.0f));
    }
    // Comparing positions also catches moves made by other code, and several moves between two
    // calls raise one event.
    if (m_hasPrevious && now != m_previousPosition)
        onValueChanged.Invoke(normalizedPosition());
    // This is the position read before the listeners ran, so a move made by a listener counts as a
    // change in the next call.
    m_previousPosition = now;
    m_hasPrevious = true;
    m_scrolling = false;
}

} // namespace Engine
