#pragma once
// LineWrapper ("LineWrapper"): sits beside a polyline element and shows its array of point lists
// as one flat sequence of points, numbered list by list. Appending a point extends the last list
// and starts a one-point list of the same style, so every segment of a drawn path is a point list
// of its own and the newest point stands alone at the end:
//   n points p0 … p(n−1):  [p0, p1], [p1, p2], …, [p(n−2), p(n−1)], [p(n−1)]   (Count 2n − 1)
// The first point list comes from scene data and carries the line's style; it is never removed.

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/ui_polyline.h"

#include <span>

class LineWrapper : public Engine::Component {
public:
    /// The polyline element on the same object (scene data; Reset binds it).
    Engine::Ref<Engine::UIPolyline> line;

    /// The number of positions over all point lists.
    int Count() const;
    /// Appends `point` as the newest point; with `forceMeshUpdate` the line is rebuilt at once.
    void AppendPoint(Engine::Vec2 point, bool forceMeshUpdate);
    /// Appends every point in order, then rebuilds once if asked.
    void AppendPoints(std::span<const Engine::Vec2> points, bool forceMeshUpdate);
    /// Undoes one AppendPoint; a cleared line stays as it is and is not rebuilt.
    void RemoveLastPoint(bool forceMeshUpdate);
    /// The point at a flat index; (0, 0) outside 0 .. Count − 1.
    Engine::Vec2 GetPoint(int index) const;
    /// Overwrites the point at a flat index in place; an index at or past Count writes nothing
    /// (a rebuild is still done if asked).
    void SetPoint(int index, Engine::Vec2 point, bool forceMeshUpdate);
    /// Leaves only the first point list, with no positions.
    void Clear(bool forceMeshUpdate);
    /// A new point list with the same six properties; the references are shared, not copied deeply.
    static Engine::UIPointList ClonePointList(const Engine::UIPointList& list);
    /// Binds `line` to the polyline element on the same object.
    void Reset();

private:
    /// The element's point lists, or null (logged once) when the element or its lists are missing.
    std::vector<Engine::UIPointList>* Lists() const;
    void Rebuild(bool forceMeshUpdate) const;

    mutable bool m_reportedMissing = false;
};
