#pragma once
// TweenAnchoredSize ("Tweens.TweenAnchoredSize"): resizes its object's UI rectangle along one
// axis, keeping the anchors, extrapolating when a curve leaves 0..1. The rectangle is looked up
// on each use until one is found, then kept.

#include "tweens/tween.h"

#include "engine/ui/ui_rect.h"

namespace Tweens {

class TweenAnchoredSize : public Tween {
public:
    float from = 0;
    float to = 0;

    /// The axis the size is measured and set along.
    Engine::RectAxis Axis() const { return axis; }
    void SetAxis(Engine::RectAxis value) { axis = value; }

    /// The UI rectangle on this object, or null (logged once).
    Engine::UIRect* cachedTransform();
    /// The rectangle's size along the axis now; 0 without a rectangle.
    float value();
    /// Sets the size along the axis, keeping the anchors; nothing without a rectangle.
    void SetValue(float size);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Sets the size to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Sets the size to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Resizes `target`'s rectangle along the horizontal axis (the default) from its size now to
    /// `size` over `duration` seconds; an existing tween keeps its axis.
    static TweenAnchoredSize* Begin(Engine::SceneObject* target, float duration, float size);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    friend struct TweenAnchoredSizeFields;

    Engine::RectAxis axis = Engine::RectAxis::Horizontal;
    Engine::Ref<Engine::UIRect> mTrans;
    bool mReportedMissing = false;
};

} // namespace Tweens
