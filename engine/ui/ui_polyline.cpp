/*
 * Builds runs of points from the point lists, with corners rounded, then strokes and hit-tests
 * those runs. ForceMeshUpdate makes the geometry and raises its version; PopulateDrawList and
 * HitTest call it only when none exists yet, so both work on the same shape. Thickness, join, cap
 * and closed are read at draw time and take effect without a rebuild.
 */
#include "engine/ui/ui_polyline.h"

#include "engine/ui/internal/draw_list.h"

#include <cmath>

using Engine::Graphic;
using Engine::UIPointList;
using Engine::UIPolyline;

namespace Engine {

// Gives the registration access to the private style fields; points is public and needs no entry.
struct UIPolylineFields {
    static constexpr auto lineThickness = &UIPolyline::m_lineThickness;
    static constexpr auto lineJoin = &UIPolyline::m_lineJoin;
    static constexpr auto lineCap = &UIPolyline::m_lineCap;
    static constexpr auto closed = &UIPolyline::m_closed;
};

} // namespace Engine

using Engine::UIPolylineFields;

ORVALE_REGISTER_TYPE(UIPointList, "Engine.UIPointList") {
    type.Field("generatorData", &UIPointList::generatorData)
        .Field("positions", &UIPointList::positions)
        .Field("maxAngle", &UIPointList::maxAngle)
        .Field("roundingDistance", &UIPointList::roundingDistance)
        .Field("cornerRounding", &UIPointList::cornerRounding)
        .Field("showHandles", &UIPointList::showHandles);
}

ORVALE_REGISTER_TYPE(UIPolyline, "Engine.UIPolyline") {
    type.Base<Graphic>()
        .Field("points", &UIPolyline::points)
        .Field("lineThickness", UIPolylineFields::lineThickness)
        .Field("lineJoin", UIPolylineFields::lineJoin)
        .Field("lineCap", UIPolylineFields::lineCap)
        .Field("closed", UIPolylineFields::closed)
        .Operation("ForceMeshUpdate", &UIPolyline::ForceMeshUpdate);
}

namespace Engine {

namespace {

// Replaces each corner that turns by more than `maxAngle` with a quadratic arc that starts
// `distance` before it and ends `distance` after it (less on short segments).
std::vector<Vec2> RoundCorners(const std::vector<Vec2>& in, float maxAngle, float distance) {
    // Only points with a neighbour on both sides are rounded; the two end points are copied as
    // they are, for closed lines too.
    if (distance <= 0 || in.size() < 3)
        return in;
    std::vector<Vec2> out;
    out.push_back(in.front());
    for (size_t i = 1; i + 1 < in.size(); ++i) {
        const Vec2 a = in[i - 1], p = in[i], b = in[i + 1];
        const Vec2 u = (p - a), v = (b - p);
        const float lu = u.Magnitude(), lv = v.Magnitude();
        // A repeated point makes a segment without direction, so the point is kept as it is and
        // the divisions below stay valid.
        if (lu <= 0 || lv <= 0) {
            out.push_back(p);
            continue;
        }
        // Rounding errors can push the ratio just past 1 or -1, where acos gives NaN. The turn is
        // 0 degrees straight on, 90 at a right angle and 180 for a reversal.
        const float cosTurn = std::clamp(Vec2::Dot(u, v) / (lu * lv), -1.0f, 1.0f);
        const float turn = std::acos(cosTurn) * 57.2957795f;
        if (turn <= maxAngle) {
            out.push_back(p);
            continue;
        }
        // At most half of each segment is used, so the arcs of neighbouring corners cannot
        // overlap. Distance 10 between segments of 12 and 30 gives min(10, 6, 15) = 6.
        const float d = std::min({distance, lu * 0.5f, lv * 0.5f});
        const Vec2 s = p - u * (d / lu), e = p + v * (d / lv);
        constexpr int kSteps = 6;
        for (int k = 0; k <= kSteps; ++k) {
            const float t = static_cast<float>(k) / kSteps;
            // A quadratic Bézier curve with the corner as its control point: t = 0 gives s, t = 1
            // gives e, and t = 0.5 gives s/4 + p/2 + e/4. Each corner becomes seven points.
            const Vec2 q = s * ((1 - t) * (1 - t)) + p * (2 * (1 - t) * t) + e * (t * t);
            out.push_back(q);
        }
    }
    out.push_back(in.back());
    return out;
}

// Clamping t makes points beyond an end measure to that end, and a zero-length segment measures to
// a. For p (5, 3) and a segment from (0, 0) to (10, 0), t = 50 / 100 = 0.5 and the distance is 3.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    const float t = len2 > 0 ? std::clamp(Vec2::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Vec2::Distance(p, a + ab * t);
}

} // namespace

// The built geometry and its version are not copied: the copy builds its own from the copied
// points when first drawn or hit-tested.
UIPolyline::UIPolyline(const UIPolyline& other)
    : Graphic(other), points(other.points), m_lineThickness(other.m_lineThickness),
      m_lineJoin(other.m_lineJoin), m_lineCap(other.m_lineCap), m_closed(other.m_closed) {}

void UIPolyline::ForceMeshUpdate() {
    auto mesh = std::make_shared<Detail::PolylineGeometry>();
    mesh->runs.reserve(points.size());
    for (const UIPointList& list : points)
        mesh->runs.push_back(RoundCorners(list.positions, list.maxAngle, list.roundingDistance));
    // Replaces the geometry instead of editing it, so a holder of the old pointer keeps unchanged
    // points.
    m_mesh = std::move(mesh);
    ++m_meshVersion;
}

// Does not build: the result is empty before the first build. The reference should not be kept
// across a ForceMeshUpdate, which may free the runs.
const std::vector<std::vector<Vec2>>& UIPolyline::builtRuns() const {
    static const std::vector<std::vector<Vec2>> none;
    return m_mesh ? m_mesh->runs : none;
}

bool UIPolyline::HitTest(Vec2 localPoint) {
    if (!m_mesh)
        ForceMeshUpdate();
    const float reach = m_lineThickness * 0.5f;
    for (const auto& run : m_mesh->runs) {
        // A run of one point has no segment for the loop below, so it is tested as a dot.
        if (run.size() == 1 && Vec2::Distance(localPoint, run[0]) <= reach)
            return true;
        for (size_t i = 1; i < run.size(); ++i)
            if (DistanceToSegment(localPoint, run[i - 1], run[i]) <= reach)
                return true;
    }
    return false;
}

void UIPolyline::PopulateDrawList(Detail::DrawListBuilder& b) {
    if (!m_mesh)
        ForceMeshUpdate();
    if (m_mesh->runs.empty() || m_lineThickness <= 0)
        return;
    const ColorRGBA color = DrawColor(b.groupAlpha);
    if (color.a <= 0)
        return;
    StrokeStyle style;
    style.width = m_lineThickness;
    style.join = m_lineJoin;
    style.cap = m_lineCap;
    style.closed = m_closed;
    // Mitred corners can stick out far beyond the line, so their margin grows with the miter
    // limit: thickness 4 with a limit of 4 would give 16.
    const float margin = m_lineJoin == LineJoin::Miter ? m_lineThickness * style.miterLimit : m_lineThickness;
    b.AddPolyline(m_mesh, m_meshVersion, style, color, margin);
}

} // namespace Engine
