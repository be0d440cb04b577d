/*
 * Walks a canvas tree depth first and gives the visitor one state per active object, with
 * placement, alpha, raycast blocking and clip already combined from above. WalkCanvas seeds the
 * state with the transforms over the canvas; each object then works on its own copy of its
 * parent's state, so siblings can't affect each other. Only the list of clipping objects is shared
 * by the recursion, and each object trims it back after its children.
 */
#include "engine/ui/internal/canvas_walk.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/group_fader.h"
#include "engine/ui/internal/component_kind.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace Engine::Detail {

Xform LocalXform(const Transform& t) {
    // Seen from the front, a rotation maps the x and y axes onto these projected directions;
    // for the usual turn about z this is the plain 2D rotation.
    const Vec3 ax = t.localRotation * Vec3{t.localScale.x, 0, 0};
    const Vec3 ay = t.localRotation * Vec3{0, t.localScale.y, 0};
    // The z parts are dropped: a 60 degree turn about y halves ax.x, so the object looks narrower.
    return {ax.x, ax.y, ay.x, ay.y, t.localPosition.x, t.localPosition.y};
}

Xform WorldXform(const SceneObject& object) {
    Xform xf = LocalXform(object.transform);
    // Each ancestor's map goes on the left, so it acts after the maps below it.
    for (const SceneObject* p = object.parent(); p; p = p->parent())
        xf = LocalXform(p->transform) * xf;
    return xf;
}

Rect TransformedBounds(const Xform& xf, Rect r) {
    const Vec2 p[4] = {xf.Apply({r.xMin(), r.yMin()}), xf.Apply({r.xMax(), r.yMin()}),
                       xf.Apply({r.xMax(), r.yMax()}), xf.Apply({r.xMin(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// `inv` must not be the same object as `xf`, whose terms are still read after `inv` is partly
// written. On false `inv` is left untouched.
bool Invert(const Xform& xf, Xform& inv) {
    const float det = xf.a * xf.d - xf.b * xf.c;
    if (det == 0 || !std::isfinite(det))
        return false;
    const float k = 1 / det;
    inv.a = xf.d * k;
    inv.b = -xf.b * k;
    inv.c = -xf.c * k;
    inv.d = xf.a * k;
    // Undoes the offset in inverse units: scale 2 with tx 10 gives inv.a 0.5 and inv.tx -5, so 10
    // maps back to 0.
    inv.tx = -(inv.a * xf.tx + inv.c * xf.ty);
    inv.ty = -(inv.b * xf.tx + inv.d * xf.ty);
    return true;
}

namespace {

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Disjoint boxes give an empty one, not a negative size: 0..10 and 20..30 become 20..20.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

struct Walker {
    const std::function<void(const WalkState&)>& visit;
    std::vector<const SceneObject*> clipObjects; // viewports whose subtree is clipped

    void Walk(SceneObject& object, const WalkState& parent) {
        if (!object.activeInHierarchy())
            return;
        WalkState s = parent;
        s.object = &object;
        s.xf = parent.xf * LocalXform(object.transform);
        // One pass over the components, in their order, for the faders and the scroll views (this
        // runs for every object of every frame).
        const size_t pending = clipObjects.size();
        for (const auto& component : object.components()) {
            if (auto* f = As<GroupFader>(component.get())) {
                if (!f->isActiveAndEnabled())
                    continue;
                if (f->ignoreParentGroups()) {
                    // Drops what came from above before this fader's own alpha counts: 0.5 above
                    // and 0.8 here give 0.8, not 0.4.
                    s.groupAlpha = 1;
                    s.blocksRaycasts = true;
                }
                s.groupAlpha *= f->alpha();
                s.blocksRaycasts = s.blocksRaycasts && f->blocksRaycasts();
            } else if (auto* sv = As<ScrollView>(component.get());
                       sv && sv->isActiveAndEnabled() && sv->clipContent()) {
                UIRect* vp = sv->viewport();
                // Without a viewport the scroll view's own object clips. A viewport further down
                // is only noted here and takes effect when the walk reaches it.
                clipObjects.push_back(vp ? &vp->sceneObject() : &object);
            }
        }
        // Must follow the component loop, so that an object whose own scroll view names it is
        // found on this visit.
        if (std::find(clipObjects.begin(), clipObjects.end(), &object) != clipObjects.end())
            if (UIRect* r = object.GetComponent<UIRect>()) {
                const Rect box = TransformedBounds(s.xf, r->rect());
                // Nested viewports can only narrow the clip. A turned viewport clips to its
                // upright bounding box.
                s.clip = s.hasClip ? Intersect(s.clip, box) : box;
                s.hasClip = true;
            }
        visit(s);
        for (const auto& child : object.children())
            Walk(*child, s);
        clipObjects.resize(pending);
    }
};

} // namespace

void WalkCanvas(Canvas& canvas, const std::function<void(const WalkState&)>& visit) {
    SceneObject& top = canvas.sceneObject();
    WalkState root;
    // Starts from the parent, since Walk applies the canvas object's own transform itself.
    if (top.parent())
        root.xf = WorldXform(*top.parent());
    Walker w{visit, {}};
    w.Walk(top, root);
}

} // namespace Engine::Detail
