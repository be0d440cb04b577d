#pragma once
// TweenLineSegment ("Tweens.TweenLineSegment"): grows one segment of the line wrapper on its
// object: point `index − 1` is pinned at `from` and point `index` moves from `from` towards `to`,
// never closer to `from` than 0.0001 of the way, so the segment never collapses. Needs a line of
// at least two points; the line wrapper is looked up once, at the first use.

#include "tweens/tween.h"

#include "engine/math/vec.h"

class LineWrapper;

namespace Tweens {

class TweenLineSegment : public Tween {
public:
    Engine::Vec2 from;
    Engine::Vec2 to;
    /// The flat index of the segment's moving end; the pinned start is index − 1.
    int32_t index = 1;

    /// Point `index` now; (0, 0) on a line without points or without a line wrapper.
    Engine::Vec2 value();
    /// Writes point `index` and rebuilds the line, when it has at least one point.
    void SetValue(Engine::Vec2 point);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// On a line of at least two points: `from` and `to` := points index − 1 and index.
    void Reset();

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    LineWrapper* Line();

    bool cached = false;
    Engine::Ref<LineWrapper> line;
    bool mReportedIndex = false;
};

} // namespace Tweens
