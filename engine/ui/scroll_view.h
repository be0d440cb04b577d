#pragma once
// The scroll view ("Engine.ScrollView"): a content rectangle moved inside a viewport rectangle
// by dragging and the mouse wheel, horizontally and/or vertically, with inertia after a release
// and an elastic or clamped edge. The viewport clips what the content shows.
//
// Normalised positions run from 0 (content's left or bottom edge at the viewport's) to 1 (its
// right or top edge at the viewport's). The drag steps are virtual so that a derived view can
// route some drags elsewhere and call the base for the others.

#include "engine/core/wired_event.h"
#include "engine/math/rect.h"
#include "engine/ui/pointer_event.h"

namespace Engine {

class UIRect;

/// What happens when the content is dragged past its edges.
enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    ScrollView() = default;
    ScrollView(const ScrollView& other);

    /// Raised with the normalised position whenever the content moved in a frame.
    WiredEvent<Vec2> onValueChanged;

    /// The rectangle that moves.
    UIRect* content() const;
    void SetContent(UIRect* content);
    /// The rectangle the content is seen through; null uses the scroll view's own rectangle.
    UIRect* viewport() const;
    void SetViewport(UIRect* viewport);
    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType type) { m_movementType = type; }
    /// Seconds the elastic edge takes to bring the content back (roughly).
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    /// Whether the content keeps moving after a release.
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    /// The share of the velocity left after one second of coasting (0..1).
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate) { m_decelerationRate = rate; }
    /// Canvas units moved per wheel step.
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float s) { m_scrollSensitivity = s; }
    /// Whether the viewport clips the content when drawn and hit.
    bool clipContent() const { return m_clipContent; }
    void SetClipContent(bool clip) { m_clipContent = clip; }

    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition();
    /// Moves the content so that `value` of its hidden width lies left of the viewport.
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);
    /// Canvas units per second the content coasts at.
    Vec2 velocity() const { return m_velocity; }
    void SetVelocity(Vec2 velocity) { m_velocity = velocity; }
    /// Stops any coasting at once.
    void StopMovement() { m_velocity = {0, 0}; }
    /// True between a begin drag and its end.
    bool isDragging() const { return m_dragging; }

    /// The content's box and the viewport's box, both in the viewport's local units.
    Rect contentBounds();
    Rect viewBounds();

    void OnInitializePotentialDrag(PointerEvent& event) override;
    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;
    void OnScroll(PointerEvent& event, Vec2 delta) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    /// The movement step: inertia, the elastic return, the clamp and onValueChanged (after all
    /// per-frame updates, on real time).
    void AfterUpdates() override;
    /// Moves the content to `position` along the axes the view scrolls.
    void SetContentAnchoredPosition(Vec2 position);
    /// How far the content must move back, after moving by `delta`, to stay within its edges.
    Vec2 CalculateOffset(Vec2 delta);

private:
    friend struct ScrollViewFields;
    UIRect* ViewRect() const;
    Rect ContentBoundsAfter(Vec2 delta);

    Ref<UIRect> m_content;
    Ref<UIRect> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1;
    bool m_clipContent = true;

    Vec2 m_velocity{0, 0};
    bool m_dragging = false;
    bool m_scrolling = false;
    Vec2 m_pointerStartLocal{0, 0};
    Vec2 m_contentStartPosition{0, 0};
    Vec2 m_previousPosition{0, 0};
    bool m_hasPrevious = false;
};

/// Critically damped approach of `current` to `target` over about `smoothTime` seconds; `velocity`
/// carries the speed between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace Engine
