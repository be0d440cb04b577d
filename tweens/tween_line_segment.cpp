/*
 * Each update writes two neighbouring points of the line: the fixed start, then the moving end.
 * The line wrapper is fetched through one cached lookup, and updates and resets leave a line with
 * fewer than two points alone.
 */
#include "tweens/tween_line_segment.h"

#include "drawing/line/line_wrapper.h"
#include "engine/core/log.h"

#include <algorithm>

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenLineSegment, "Tweens.TweenLineSegment") {
    type.Base<Tween>()
        .Field("from", &TweenLineSegment::from)
        .Field("to", &TweenLineSegment::to)
        .Field("index", &TweenLineSegment::index)
        .Operation("Reset", &TweenLineSegment::Reset);
}

LineWrapper* TweenLineSegment::Line() {
    if (!cached) {
        cached = true;
        line = GetComponent<LineWrapper>();
    }
    return line.Get();
}

Engine::Vec2 TweenLineSegment::value() {
    LineWrapper* l = Line();
    if (!l || l->Count() == 0)
        return {0, 0};
    return l->GetPoint(index);
}

void TweenLineSegment::SetValue(Engine::Vec2 point) {
    LineWrapper* l = Line();
    if (l && l->Count() >= 1)
        l->SetPoint(index, point, true);
}

void TweenLineSegment::OnUpdate(float factor, bool) {
    LineWrapper* l = Line();
    if (!l || l->Count() < 2)
        return;
    // The pinned start is index − 1: an index below 1 has no segment to grow.
    if (index < 1) {
        // The flag limits the error to one per component; without it, an index below 1 would log
        // at each update.
        if (!mReportedIndex) {
            mReportedIndex = true;
            Engine::Log::Error("TweenLineSegment: index " + std::to_string(index) +
                                   " has no start point; the segment is left alone",
                               &sceneObject());
        }
        return;
    }
    // The start goes in without a rebuild because SetValue below rebuilds the line, once, with
    // both points in place.
    l->SetPoint(index - 1, from, false);
    // With from (0, 0) and to (100, 0), factor 0 is raised to 0.0001 and puts the end at x = 0.01.
    SetValue(Engine::Vec2::Lerp(from, to, std::max(factor, 0.0001f)));
}

void TweenLineSegment::Reset() {
    LineWrapper* l = Line();
    if (!l || l->Count() < 2)
        return;
    from = l->GetPoint(index - 1);
    to = l->GetPoint(index);
}

} // namespace Tweens
