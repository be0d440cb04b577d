#pragma once
// The polyline element ("Engine.UIPolyline"): a UI graphic that strokes each of its point lists
// as its own polyline, in one line style, in the object's local units. Its geometry is built
// when ForceMeshUpdate() is called (and once before it is first drawn); point lists changed
// without it keep showing the last built geometry.

#include "engine/core/object.h"
#include "engine/render/painter.h"
#include "engine/ui/graphic.h"

#include <memory>
#include <vector>

namespace Engine {

namespace Detail {
struct PolylineGeometry;
} // namespace Detail

/// One point list of a polyline: its positions and how its corners are drawn.
struct UIPointList {
    /// A settings object that generated the points (kept for the code that made them).
    Ref<Object> generatorData;
    /// The points, in the element's local units.
    std::vector<Vec2> positions;
    /// Corners that turn by more than this many degrees are rounded (with a rounding distance).
    float maxAngle = 45;
    /// How far from a corner its rounding starts, in local units; 0 keeps corners sharp.
    float roundingDistance = 0;
    /// A settings object for the corner rounding (kept for the code that made it).
    Ref<Object> cornerRounding;
    /// Whether an editor would show the points' handles; drawing ignores it.
    bool showHandles = false;
};

class UIPolyline : public Graphic {
public:
    UIPolyline() = default;
    UIPolyline(const UIPolyline& other);

    /// The point lists; replace the whole list or change it in place, then ForceMeshUpdate().
    std::vector<UIPointList> points;

    /// Line width in local units.
    float lineThickness() const { return m_lineThickness; }
    void SetLineThickness(float thickness) { m_lineThickness = thickness > 0 ? thickness : 0; }
    LineJoin lineJoin() const { return m_lineJoin; }
    void SetLineJoin(LineJoin join) { m_lineJoin = join; }
    LineCap lineCap() const { return m_lineCap; }
    void SetLineCap(LineCap cap) { m_lineCap = cap; }
    /// Whether each list's last point joins back to its first.
    bool closed() const { return m_closed; }
    void SetClosed(bool closed) { m_closed = closed; }

    /// Rebuilds the drawn geometry from the point lists now.
    void ForceMeshUpdate();
    /// Number of geometry builds so far (tests).
    uint64_t meshVersion() const { return m_meshVersion; }
    /// The built runs of points (one per point list, corners rounded), in local units.
    const std::vector<std::vector<Vec2>>& builtRuns() const;

    /// True near the stroke (within half the thickness of a segment).
    bool HitTest(Vec2 localPoint) override;
    void PopulateDrawList(Detail::DrawListBuilder& builder) override;

private:
    friend struct UIPolylineFields;
    float m_lineThickness = 4;
    LineJoin m_lineJoin = LineJoin::Round;
    LineCap m_lineCap = LineCap::Round;
    bool m_closed = false;
    std::shared_ptr<const Detail::PolylineGeometry> m_mesh;
    uint64_t m_meshVersion = 0;
};

} // namespace Engine
