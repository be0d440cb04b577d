/*
 * Arranges the active child rectangles in rows of fixed-size cells, filled left to right and top
 * to bottom. Apply() runs on enabling and as a registered operation, so children added or hidden
 * later are placed at its next call. It can finish by fitting its own height to the rows.
 */
#include "engine/ui/grid_layout_group.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <vector>

namespace Engine {

struct GridLayoutGroupFields {
    static constexpr auto cellSize = &GridLayoutGroup::m_cellSize;
    static constexpr auto spacing = &GridLayoutGroup::m_spacing;
    static constexpr auto paddingLeft = &GridLayoutGroup::m_paddingLeft;
    static constexpr auto paddingTop = &GridLayoutGroup::m_paddingTop;
    static constexpr auto paddingBottom = &GridLayoutGroup::m_paddingBottom;
    static constexpr auto constraintCount = &GridLayoutGroup::m_constraintCount;
    static constexpr auto fitHeight = &GridLayoutGroup::m_fitHeight;
    static constexpr auto centerRows = &GridLayoutGroup::m_centerRows;
};

} // namespace Engine

using Engine::GridLayoutGroup;
using Engine::GridLayoutGroupFields;

ORVALE_REGISTER_TYPE(GridLayoutGroup, "Engine.GridLayoutGroup") {
    type.Field("cellSize", GridLayoutGroupFields::cellSize)
        .Field("spacing", GridLayoutGroupFields::spacing)
        .Field("paddingLeft", GridLayoutGroupFields::paddingLeft)
        .Field("paddingTop", GridLayoutGroupFields::paddingTop)
        .Field("paddingBottom", GridLayoutGroupFields::paddingBottom)
        .Field("constraintCount", GridLayoutGroupFields::constraintCount)
        .Field("fitHeight", GridLayoutGroupFields::fitHeight)
        .Field("centerRows", GridLayoutGroupFields::centerRows)
        .Operation("Apply", &GridLayoutGroup::Apply);
}

namespace Engine {

void GridLayoutGroup::OnEnabled() {
    Apply();
}

void GridLayoutGroup::Apply() {
    // At least one cell per row, since the count is a divisor below.
    const int32_t perRow = std::max<int32_t>(1, m_constraintCount);
    std::vector<UIRect*> cells;
    for (const auto& child : sceneObject().children()) {
        // Skipped children take no cell, so they leave no gap.
        if (!child->activeSelf() || child->IsDestroyPending())
            continue;
        if (UIRect* r = child->GetComponent<UIRect>())
            cells.push_back(r);
    }
    const int32_t count = static_cast<int32_t>(cells.size());
    UIRect* own = GetComponent<UIRect>();
    const float width = own ? own->rect().width : 0;
    for (int32_t i = 0; i < count; ++i) {
        // With three per row, index 4 lands in column 1 of row 1.
        const int32_t column = i % perRow, row = i / perRow;
        float left = m_paddingLeft;
        if (m_centerRows) {
            // The last row may be short: five cells at three per row leave two. In a width of 400,
            // with cells of 100 and spacing of 10, they take 210 and start at 95. The left padding
            // plays no part here.
            const int32_t inRow = std::min(perRow, count - row * perRow);
            left = (width - (inRow * m_cellSize.x + (inRow - 1) * m_spacing.x)) / 2;
        }
        UIRect* r = cells[static_cast<size_t>(i)];
        // Anchored to the parent's top left corner with a centred pivot, hence the half cell added
        // below and the negated y for going down.
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0.5f, 0.5f});
        r->SetSizeDelta(m_cellSize);
        r->SetAnchoredPosition({left + column * (m_cellSize.x + m_spacing.x) + m_cellSize.x / 2,
                                -(m_paddingTop + row * (m_cellSize.y + m_spacing.y) + m_cellSize.y / 2)});
    }
    if (!m_fitHeight || !own)
        return;
    // Rounds up: five cells at three per row give (5 + 2) / 3 = 2 rows. No cells give 0 rows, and
    // the max below then leaves just the padding.
    const int32_t rows = (count + perRow - 1) / perRow;
    const float height = m_paddingTop + m_paddingBottom + rows * m_cellSize.y + std::max(0, rows - 1) * m_spacing.y;
    own->SetSizeWithCurrentAnchors(RectAxis::Vertical, height);
}

} // namespace Engine
