#pragma once
// The UI rectangle ("Engine.UIRect"): the placement of a UI object inside its parent's rectangle
// by anchors, pivot, anchored position and size delta.
//
// The rectangle is a component beside the object's transform, and the two stay one placement:
// the transform's local position is the pivot's place in the parent's local space, and the
// anchored position is that place measured from the anchor reference point (the anchors' box
// in the parent, interpolated by the pivot). Writing either side moves the object; a write to
// transform.localPosition is taken over at the next read of the rectangle. Rotation and scale are
// the transform's own. Under a screen-space canvas, world positions are screen pixels (origin
// bottom-left, y up) and local units are canvas units.

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

#include <array>

namespace Engine {

class Canvas;

/// An axis of a rectangle.
enum class RectAxis : int32_t { Horizontal = 0, Vertical = 1 };

class UIRect : public Component {
public:
    UIRect() = default;
    UIRect(const UIRect& other) = default;

    /// Lower-left anchor, as fractions (0..1) of the parent's rectangle.
    Vec2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vec2 anchor);
    /// Upper-right anchor, as fractions of the parent's rectangle.
    Vec2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vec2 anchor);
    /// Sets both anchors at once (one move instead of two).
    void SetAnchors(Vec2 anchorMin, Vec2 anchorMax);
    /// The point the rectangle turns and scales about, as fractions of its own size.
    Vec2 pivot() const { return m_pivot; }
    /// Sets the pivot; the anchored position is kept, so the rectangle moves.
    void SetPivot(Vec2 pivot);
    /// The pivot's offset from the anchor reference point, in the parent's local units.
    Vec2 anchoredPosition();
    /// Moves the object so that its pivot sits `position` from the anchor reference point.
    void SetAnchoredPosition(Vec2 position);
    /// The size beyond the anchors' box (the whole size when both anchors coincide).
    Vec2 sizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vec2 sizeDelta);

    /// The rectangle in its own local units, relative to the pivot (x, y is the lower-left corner).
    Rect rect();
    /// Sets the size along `axis` to `size` local units, keeping the anchors (the size delta changes).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    /// The four corners in world space (screen pixels under a canvas): lower-left, upper-left,
    /// upper-right, lower-right.
    std::array<Vec3, 4> GetWorldCorners();
    /// The axis-aligned box of the world corners, in screen pixels.
    Rect GetScreenRect();
    /// The world position of the pivot (screen pixels under a canvas).
    Vec3 worldPosition();

    /// Maps a screen point (pixels, origin bottom-left) into `rect`'s local space; false when the
    /// rectangle is collapsed (a zero scale) and no point maps back.
    static bool ScreenPointToLocalPointInRectangle(UIRect& rect, Vec2 screenPoint, Vec2& localPoint);
    /// True when the screen point falls inside `rect`.
    static bool RectangleContainsScreenPoint(UIRect& rect, Vec2 screenPoint);

    /// The parent's size at the last refresh (zero without a parent rectangle).
    Vec2 parentSize() const { return m_parentSizeCache; }
    /// The parent object's rectangle, or null (a canvas root or an object under a plain object).
    UIRect* parentRect() const;
    /// The nearest canvas among this object and its ancestors, or null.
    Canvas* canvas() const;

    /// Brings this rectangle (and its ancestors) up to date with its transform and its parent's
    /// size; every reader above calls it, the layout pass of a canvas calls it top-down.
    void Refresh();
    /// Refresh for a caller that has just refreshed the parent (the top-down layout pass).
    void RefreshUnder(const UIRect* parent);

    /// Changes whenever the rectangle's placement values change (draw caches compare it).
    uint64_t layoutVersion() const { return m_version; }

protected:
    void OnCreation() override;

private:
    friend struct UIRectFields;

    Vec2 AnchorReference(const UIRect* parent) const;
    void WriteLocal(Vec2 local);

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0, 0};
    Vec2 m_sizeDelta{100, 100};

    // What the last refresh saw: the local position it wrote or found, and the anchor reference
    // point it measured from. A differing local position means the transform was written.
    Vec2 m_lastLocal{0, 0};
    Vec2 m_lastReference{0, 0};
    Vec2 m_parentSizeCache{0, 0}; // the parent's size at the last refresh
    bool m_synced = false;
    uint64_t m_version = 1;
};

} // namespace Engine
