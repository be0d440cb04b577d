#pragma once
// The grid layout group ("Engine.GridLayoutGroup"): places the active children of its object, in
// sibling order, in cells of one size, row by row from the upper-left corner, `constraintCount`
// cells to a row. With `fitHeight` it also sets its own height to what the rows need, so that it
// can be the growing content of a vertical scroll view. Children about to be destroyed take no
// cell. With `centerRows` every row is centred across the group's width instead (a row of buttons
// that stays balanced when one of them is hidden). It is applied by the canvas layout pass each frame, before the children are laid out.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace Engine {

class GridLayoutGroup : public Component {
public:
    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup& other) = default;

    /// Size of every cell, in the group's local units.
    Vec2 cellSize() const { return m_cellSize; }
    void SetCellSize(Vec2 size) { m_cellSize = size; }
    /// Gap between neighbouring cells (x between columns, y between rows).
    Vec2 spacing() const { return m_spacing; }
    void SetSpacing(Vec2 spacing) { m_spacing = spacing; }
    /// Cells in one row; values below 1 count as 1.
    int32_t constraintCount() const { return m_constraintCount; }
    void SetConstraintCount(int32_t count) { m_constraintCount = count; }

    /// Space kept free inside the group's left, top and bottom edges.
    void SetPadding(float left, float top, float bottom) {
        m_paddingLeft = left;
        m_paddingTop = top;
        m_paddingBottom = bottom;
    }
    /// Whether the group sets its own height to the rows its children fill.
    bool fitHeight() const { return m_fitHeight; }
    void SetFitHeight(bool fit) { m_fitHeight = fit; }

    /// Whether each row is centred across the group's width (the left padding is then unused).
    void SetCenterRows(bool center) { m_centerRows = center; }

    /// Places the children (and fits the height when asked) now.
    void Apply();

protected:
    void OnEnabled() override;

private:
    friend struct GridLayoutGroupFields;
    Vec2 m_cellSize{100, 100};
    Vec2 m_spacing{0, 0};
    float m_paddingLeft = 0;
    float m_paddingTop = 0;
    float m_paddingBottom = 0;
    int32_t m_constraintCount = 1;
    bool m_fitHeight = false;
    bool m_centerRows = false;
};

} // namespace Engine
