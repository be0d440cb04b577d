#include "engine/ui/internal/frame_builder.h"

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/internal/canvas_walk.h"
#include "engine/ui/internal/component_kind.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <typeinfo>

namespace Engine::Detail {

namespace {

// Images and raw images draw inside their rectangle (the builder's bounds add a pixel for
// antialiasing). Other graphics may not: text runs past its rectangle, a polyline's points lie
// anywhere, and a class derived from an image may draw more.
bool DrawsInsideItsRect(const Graphic& g) {
    const std::type_info& type = typeid(g);
    return type == typeid(UIImage) || type == typeid(UIRawImage);
}

// True when the object's rectangle, as the layout pass left it, lies wholly outside `clip`
// (target pixels, y up) with room for the antialiasing pixel: a scroll view's viewport cuts away
// all that its images would draw, so they are not asked to build commands at all (the map's cards
// scrolled out of view).
bool OutsideClip(const SceneObject& object, const Xform& toTarget, Rect clip) {
    const UIRect* r = object.GetComponent<UIRect>();
    if (!r)
        return false;
    const Vec2 p = r->parentSize(), a0 = r->anchorMin(), a1 = r->anchorMax(), d = r->sizeDelta();
    const Vec2 size{p.x * (a1.x - a0.x) + d.x, p.y * (a1.y - a0.y) + d.y};
    const Rect local{-r->pivot().x * size.x, -r->pivot().y * size.y, size.x, size.y};
    const Rect box = TransformedBounds(toTarget, local);
    constexpr float kMargin = 2;
    return box.xMax() + kMargin <= clip.xMin() || box.xMin() - kMargin >= clip.xMax() ||
           box.yMax() + kMargin <= clip.yMin() || box.yMin() - kMargin >= clip.yMax();
}

} // namespace

void BuildFrame(const FrameView& view, std::vector<DrawCommand>& out) {
    out.clear();
    DrawListBuilder b;
    b.commands = &out;
    b.targetHeight = view.targetSize.y;

    std::vector<Canvas*> bound;
    if (view.camera)
        bound = Canvas::RootCanvasesOfCamera(view.camera);
    const bool onlyBound = !bound.empty();

    std::vector<SpriteDisplay*> displays;
    if (onlyBound)
        ;
    else if (view.spriteDisplays)
        displays = *view.spriteDisplays;
    else if (Runtime* rt = Runtime::CurrentOrNull())
        rt->VisitActiveComponents([&](Component& c) {
            if (auto* d = As<SpriteDisplay>(&c);
                d && d->isActiveAndEnabled() && !d->IsDestroyPending())
                displays.push_back(d);
        });
    std::stable_sort(displays.begin(), displays.end(), [](const SpriteDisplay* a, const SpriteDisplay* c) {
        return a->sortingOrder() < c->sortingOrder();
    });
    const float ppuY = view.pixelsPerUnit.y > 0 ? view.pixelsPerUnit.y
                                                : view.targetSize.y / (2 * std::max(view.orthographicSize, 0.0001f));
    const float ppuX = view.pixelsPerUnit.x > 0 ? view.pixelsPerUnit.x : ppuY;
    const Xform world{ppuX,
                      0,
                      0,
                      ppuY,
                      view.targetSize.x * 0.5f - view.cameraPosition.x * ppuX,
                      view.targetSize.y * 0.5f - view.cameraPosition.y * ppuY};
    for (SpriteDisplay* d : displays) {
        b.xf = world * WorldXform(d->sceneObject());
        b.groupAlpha = 1;
        b.hasClip = false;
        b.SetSource(*d);
        d->PopulateDrawList(b);
    }

    if (!view.canvases)
        return;
    // Bound canvases are laid out for the camera's own size already; screen canvases are scaled.
    const Xform toTarget = onlyBound ? Xform{1, 0, 0, 1, 0, 0}
                                     : Xform{view.screenSize.x > 0 ? view.targetSize.x / view.screenSize.x : 1, 0, 0,
                                             view.screenSize.y > 0 ? view.targetSize.y / view.screenSize.y : 1, 0, 0};
    std::vector<Canvas*> screen;
    if (!onlyBound && !view.rootCanvases)
        screen = Canvas::RootCanvasesInDrawOrder();
    for (Canvas* canvas : onlyBound ? bound : view.rootCanvases ? *view.rootCanvases : screen) {
        canvas->UpdateLayout();
        b.referencePixelsPerUnit = canvas->referencePixelsPerUnit();
        WalkCanvas(*canvas, [&](const WalkState& s) {
            b.xf = toTarget * s.xf;
            b.groupAlpha = s.groupAlpha;
            b.hasClip = s.hasClip;
            if (s.hasClip) {
                const Rect c = TransformedBounds(toTarget, s.clip);
                b.clip = Rect::MinMaxRect(c.xMin(), view.targetSize.y - c.yMax(), c.xMax(),
                                          view.targetSize.y - c.yMin());
            }
            if (b.groupAlpha <= 0)
                return;
            const bool offView = s.hasClip && OutsideClip(*s.object, b.xf, TransformedBounds(toTarget, s.clip));
            bool any = false;
            for (const auto& component : s.object->components())
                if (auto* g = As<Graphic>(component.get()); g && g->isActiveAndEnabled()) {
                    if (offView && DrawsInsideItsRect(*g))
                        continue;
                    b.SetSource(*g);
                    g->PopulateDrawList(b);
                    any = true;
                }
            if (any)
                for (const auto& component : s.object->components())
                    if (auto* shine = As<ShineEffect>(component.get());
                        shine && shine->isActiveAndEnabled()) {
                        b.SetSource(*shine);
                        shine->PopulateDrawList(b);
                    }
        });
    }
}

} // namespace Engine::Detail
