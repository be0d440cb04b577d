/*
 * Places a rectangle under its parent rectangle and reconciles that with a transform other code
 * may move directly. Refresh updates the chain of parent rectangles from the top down, and each
 * one compares its cached parent size, reference point and last local position to tell what
 * changed. Reads refresh first, and so do the setters that affect placement, so that a pending
 * move is taken over before a new value applies. The rectangle's own size is derived from anchors
 * and size delta on demand.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace Engine {

struct UIRectFields {
    static constexpr auto anchorMin = &UIRect::m_anchorMin;
    static constexpr auto anchorMax = &UIRect::m_anchorMax;
    static constexpr auto pivot = &UIRect::m_pivot;
    static constexpr auto anchoredPosition = &UIRect::m_anchoredPosition;
    static constexpr auto sizeDelta = &UIRect::m_sizeDelta;
};

} // namespace Engine

using Engine::UIRect;
using Engine::UIRectFields;

ORVALE_REGISTER_TYPE(UIRect, "Engine.UIRect") {
    type.Field("anchorMin", UIRectFields::anchorMin)
        .Field("anchorMax", UIRectFields::anchorMax)
        .Field("pivot", UIRectFields::pivot)
        .Field("anchoredPosition", UIRectFields::anchoredPosition)
        .Field("sizeDelta", UIRectFields::sizeDelta);
}

namespace Engine {

namespace {

// With a parent 800 wide, anchors 0.25 to 0.75 and a delta of -20, the width is 400 - 20 = 380.
// Where the anchors coincide, the delta is the size itself.
Vec2 SizeIn(Vec2 parentSize, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta) {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

} // namespace

void UIRect::OnCreation() {
    Refresh();
}

// Looks at the direct parent only: an object without a UIRect in between ends the chain, and the
// rectangle then counts as having a parent of size zero.
UIRect* UIRect::parentRect() const {
    SceneObject* p = sceneObject().parent();
    return p ? p->GetComponent<UIRect>() : nullptr;
}

Canvas* UIRect::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>();
}

// Works in the parent's local space and reads its cached size, so the parent must be refreshed
// first. For a parent 200 wide with pivot 0.5, the left edge is -100, and anchors both at 1 give
// -100 + 200 = 100, the right edge.
Vec2 UIRect::AnchorReference(const UIRect* parent) const {
    if (!parent)
        return {0, 0};
    // The parent's rectangle is relative to its pivot; the reference point is the anchors' box
    // interpolated by this rectangle's pivot.
    const UIRect& p = *parent;
    Vec2 size = SizeIn(p.m_parentSizeCache, p.m_anchorMin, p.m_anchorMax, p.m_sizeDelta);
    Vec2 lowerLeft{-p.m_pivot.x * size.x, -p.m_pivot.y * size.y};
    Vec2 t{m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x,
           m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y};
    return {lowerLeft.x + size.x * t.x, lowerLeft.y + size.y * t.y};
}

void UIRect::WriteLocal(Vec2 local) {
    Vec3& lp = transform().localPosition;
    lp.x = local.x;
    lp.y = local.y;
    // Remembered so that the next refresh does not take this write for an outside move. The depth
    // in z is left alone.
    m_lastLocal = local;
}

void UIRect::Refresh() {
    UIRect* parent = parentRect();
    if (parent)
        parent->Refresh();
    RefreshUnder(parent);
}

// Expects the parent to be up to date already.
void UIRect::RefreshUnder(const UIRect* parent) {
    Vec2 parentSize = parent ? SizeIn(parent->m_parentSizeCache, parent->m_anchorMin, parent->m_anchorMax,
                                      parent->m_sizeDelta)
                             : Vec2{0, 0};
    // Checked apart from the reference, which can stay put while the size changes, as with centred
    // anchors in a centred parent that grows.
    if (parentSize != m_parentSizeCache) {
        m_parentSizeCache = parentSize;
        ++m_version;
    }
    const Vec2 reference = AnchorReference(parent);
    const Vec3& lp = transform().localPosition;
    const Vec2 local{lp.x, lp.y};
    // The order of the cases matters: if the transform was moved and the reference changed since
    // the last refresh, the moved place wins. With reference 100 and a move from 110 to 130, the
    // anchored position goes from 10 to 30.
    if (!m_synced) {
        // Scene data and code set the anchored position first; it decides the first placement.
        WriteLocal(reference + m_anchoredPosition);
        ++m_version;
    } else if (local != m_lastLocal) {
        // Someone moved the transform (a tween, SetPosition, a reparent): take the move over.
        m_anchoredPosition = local - reference;
        m_lastLocal = local;
        ++m_version;
    } else if (reference != m_lastReference) {
        // The parent changed size or the anchors moved: the anchored position stays.
        WriteLocal(reference + m_anchoredPosition);
        ++m_version;
    }
    m_lastReference = reference;
    m_synced = true;
}

// The first refresh takes over a pending move against the old anchors; the second shifts the
// rectangle to the new reference with its anchored position kept. The other anchor setters and
// SetPivot use the same pair.
void UIRect::SetAnchorMin(Vec2 anchor) {
    Refresh();
    m_anchorMin = anchor;
    ++m_version;
    Refresh();
}

void UIRect::SetAnchorMax(Vec2 anchor) {
    Refresh();
    m_anchorMax = anchor;
    ++m_version;
    Refresh();
}

void UIRect::SetAnchors(Vec2 anchorMin, Vec2 anchorMax) {
    Refresh();
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    ++m_version;
    Refresh();
}

void UIRect::SetPivot(Vec2 pivot) {
    Refresh();
    m_pivot = pivot;
    ++m_version;
    Refresh();
}

Vec2 UIRect::anchoredPosition() {
    Refresh();
    return m_anchoredPosition;
}

void UIRect::SetAnchoredPosition(Vec2 position) {
    Refresh();
    m_anchoredPosition = position;
    // Uses the reference the refresh has just stored.
    WriteLocal(m_lastReference + position);
    ++m_version;
}

// Needs no refresh, because the size does not enter this rectangle's own placement; children
// notice it at their next refresh.
void UIRect::SetSizeDelta(Vec2 sizeDelta) {
    if (sizeDelta == m_sizeDelta)
        return;
    m_sizeDelta = sizeDelta;
    ++m_version;
}

Rect UIRect::rect() {
    Refresh();
    Vec2 size = SizeIn(m_parentSizeCache, m_anchorMin, m_anchorMax, m_sizeDelta);
    // Relative to the pivot: size 200×100 with pivot (0.5, 0) starts at (-100, 0).
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

void UIRect::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    Refresh();
    // Solves SizeIn for the delta: size 300 in a parent 800 wide with anchors 0 to 0.5 needs 300 -
    // 400 = -100.
    Vec2 d = m_sizeDelta;
    if (axis == RectAxis::Horizontal)
        d.x = size - m_parentSizeCache.x * (m_anchorMax.x - m_anchorMin.x);
    else if (axis == RectAxis::Vertical)
        d.y = size - m_parentSizeCache.y * (m_anchorMax.y - m_anchorMin.y);
    else {
        Log::Error("UIRect::SetSizeWithCurrentAnchors: unknown axis " +
                       std::to_string(static_cast<int>(axis)),
                   &sceneObject());
        return;
    }
    SetSizeDelta(d);
}

std::array<Vec3, 4> UIRect::GetWorldCorners() {
    Rect r = rect();
    const Transform& t = transform();
    // Lower left, upper left, upper right, lower right, before any rotation.
    return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
            t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

// The upright box around the corners, so a rotated rectangle gives a larger one.
Rect UIRect::GetScreenRect() {
    auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Vec3 UIRect::worldPosition() {
    Refresh();
    return transform().position();
}

bool UIRect::ScreenPointToLocalPointInRectangle(UIRect& rect, Vec2 screenPoint, Vec2& localPoint) {
    rect.Refresh();
    const Transform& t = rect.transform();
    Vec3 s = t.lossyScale();
    // A zero scale cannot be inverted, so no local point exists.
    if (s.x == 0 || s.y == 0) {
        localPoint = {0, 0};
        return false;
    }
    Vec3 local = t.InverseTransformPoint({screenPoint.x, screenPoint.y, t.position().z});
    localPoint = {local.x, local.y};
    return true;
}

bool UIRect::RectangleContainsScreenPoint(UIRect& rect, Vec2 screenPoint) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local))
        return false;
    Rect r = rect.rect();
    // All four edges count as inside, so rectangles that touch both contain a point on their
    // shared edge.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

} // namespace Engine
