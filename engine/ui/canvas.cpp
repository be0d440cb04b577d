/*
 * Sizes a root canvas to its screen or camera target, lays out the tree below it and lists the
 * root canvases to draw. UpdateLayout climbs to the root, sets its rectangle with UpdateRootRect
 * and then walks down with LayOut, so that parents are settled before their children.
 * UpdateRootRect also runs when the canvas is enabled or its scale or camera changes, and does
 * nothing on a nested canvas. RootCanvasesFor serves both public lists, with a null camera
 * standing for the screen.
 */
#include "engine/ui/canvas.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform.h"
#include "engine/ui/aspect_fitter.h"
#include "engine/ui/camera.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/internal/component_kind.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace Engine {

struct CanvasFields {
    static constexpr auto sortOrder = &Canvas::m_sortOrder;
    static constexpr auto targetCamera = &Canvas::m_targetCamera;
};

} // namespace Engine

using Engine::Canvas;
using Engine::CanvasFields;

ORVALE_REGISTER_TYPE(Canvas, "Engine.Canvas") {
    type.Field("sortOrder", CanvasFields::sortOrder)
        .Field("targetCamera", CanvasFields::targetCamera)
        .Operation("UpdateLayout", &Canvas::UpdateLayout);
}

namespace Engine {

namespace {

// Parents go first, as children measure against them. An inactive object ends the walk for its
// whole subtree, whose rectangles keep their last values.
void LayOut(SceneObject& object, const UIRect* parent) {
    if (!object.activeInHierarchy())
        return;
    // This pass runs over every object twice a frame: each component's class is asked through the
    // remembered answers of Detail::As, not a failed dynamic_cast each time.
    UIRect* rect = object.GetComponent<UIRect>();
    if (rect) {
        // A fitter resizes against the parent's fresh size before the children measure this one.
        for (const auto& c : object.components())
            if (auto* fitter = Detail::As<AspectFitter>(c.get()); fitter && fitter->isActiveAndEnabled())
                fitter->Apply();
        // A grid places its children (and may set its own height) before they are laid out.
        for (const auto& c : object.components())
            if (auto* grid = Detail::As<GridLayoutGroup>(c.get()); grid && grid->isActiveAndEnabled())
                grid->Apply();
        // Comes after the fitters and grids, which may have changed this rectangle, and before the
        // children, which read it.
        rect->RefreshUnder(parent);
    }
    // Below an object without a UIRect the children get a null parent; the rectangle further up is
    // not handed through.
    for (const auto& child : object.children())
        LayOut(*child, rect);
}

} // namespace

void Canvas::OnCreation() {
    if (!GetComponent<UIRect>())
        sceneObject().AddComponent<UIRect>();
}

void Canvas::OnEnabled() {
    UpdateRootRect();
}

void Canvas::SetScaleFactor(float factor) {
    if (!(factor > 0) || !std::isfinite(factor)) {
        Log::Error("Canvas: scale factor " + std::to_string(factor) + " refused; it must be above 0",
                   &sceneObject());
        return;
    }
    // An unchanged factor ends here, so setting it every frame does not redo the root each time.
    if (factor == m_scaleFactor)
        return;
    m_scaleFactor = factor;
    UpdateRootRect();
}

// Only the presence of a canvas above counts; whether that canvas is enabled is not tested.
bool Canvas::isRootCanvas() const {
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Does not stop at the first canvas found: each one higher up replaces it, so the topmost
    // remains.
    for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>())
            root = c;
    return root;
}

UIRect* Canvas::rect() const {
    return GetComponent<UIRect>();
}

Vec2 Canvas::ScreenSize() {
    Vec2i r = Platform::Display().GetResolution();
    // At least 1 pixel each way, so that layouts and aspect divisions never see an empty screen.
    return {static_cast<float>(std::max(r.x, 1)), static_cast<float>(std::max(r.y, 1))};
}

Camera* Canvas::targetCamera() const {
    return m_targetCamera.Get();
}

Vec2 Canvas::PixelSize() const {
    if (const Camera* camera = m_targetCamera.Get()) {
        // A camera without a texture, or with one of zero size, falls through to the screen's
        // size, though the canvas still counts as off-screen.
        if (const auto& target = camera->targetTexture(); target && target->width() > 0 && target->height() > 0)
            return {static_cast<float>(target->width()), static_cast<float>(target->height())};
    }
    return ScreenSize();
}

void Canvas::SetTargetCamera(Camera* camera) {
    m_targetCamera = Ref<Camera>(camera);
    UpdateRootRect();
}

// For a 1920x1080 screen and a scale factor of 2, the rectangle becomes 960x540 units at local
// scale 2, with its centre at pixel (960, 540). Scaled up, it covers the screen exactly.
void Canvas::UpdateRootRect() {
    UIRect* r = rect();
    if (!r || !isRootCanvas())
        return;
    const Vec2 screen = PixelSize();
    const float s = m_scaleFactor;
    Transform& t = transform();
    if (t.localScale != Vec3{s, s, 1})
        t.localScale = {s, s, 1};
    if (t.localRotation.x != 0 || t.localRotation.y != 0 || t.localRotation.z != 0)
        t.localRotation = Quaternion::Identity();
    // With both anchors at (0, 0), the size delta below is the full size, whatever the parent
    // measures.
    if (r->anchorMin() != Vec2{0, 0} || r->anchorMax() != Vec2{0, 0})
        r->SetAnchors({0, 0}, {0, 0});
    if (r->pivot() != Vec2{0.5f, 0.5f})
        r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({screen.x / s, screen.y / s});
    // The pivot sits at the screen's centre, so the root's world space is the screen's pixels.
    const Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, t.position().z};
    // Under a parent object the local position depends on the parent's transform, so the centre is
    // set in world space and the rectangle refreshed. Without a parent, the anchored position is
    // already in screen pixels.
    if (sceneObject().parent()) {
        if (t.position().x != centre.x || t.position().y != centre.y)
            t.SetPosition(centre);
        r->Refresh();
    } else if (r->anchoredPosition() != Vec2{centre.x, centre.y}) {
        r->SetAnchoredPosition({centre.x, centre.y});
    }
}

void Canvas::UpdateLayout() {
    Canvas* root = rootCanvas();
    root->UpdateRootRect();
    SceneObject& top = root->sceneObject();
    SceneObject* parent = top.parent();
    // A root canvas may still sit under a plain object, whose rectangle, if it has one, is the
    // starting parent.
    LayOut(top, parent ? parent->GetComponent<UIRect>() : nullptr);
}

namespace {

// `camera` null: the screen canvases; otherwise the canvases bound to it.
std::vector<Canvas*> RootCanvasesFor(const Camera* camera) {
    std::vector<Canvas*> out;
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt)
        return out;
    for (Canvas* canvas : Detail::ActiveOfKind<Canvas>(*rt)) {
        if (!canvas->isActiveAndEnabled() || canvas->IsDestroyPending() || !canvas->isRootCanvas())
            continue;
        // A canvas whose camera is gone matches neither case: it is off-screen, yet its
        // targetCamera() is null.
        if (camera ? canvas->isOffScreen() && canvas->targetCamera() == camera : !canvas->isOffScreen())
            out.push_back(canvas);
    }
    // Stable, so canvases of equal order stay as they were found: orders 1, 0, 1 become the 0,
    // then the two 1s in their former sequence.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder() < b->sortOrder(); });
    return out;
}

} // namespace

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    return RootCanvasesFor(nullptr);
}

std::vector<Canvas*> Canvas::RootCanvasesOfCamera(const Camera* camera) {
    // Null has to be caught here, because RootCanvasesFor would take it as a request for the
    // screen canvases.
    if (!camera)
        return {};
    return RootCanvasesFor(camera);
}

} // namespace Engine
