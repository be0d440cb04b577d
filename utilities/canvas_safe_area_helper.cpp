/*
 * Fits UI rectangles to the screen's safe area and reports screen changes. The helpers share one
 * state: the list of live helpers and the last screen values seen. A helper joins the list on
 * creation, anchors its rectangles before its first frame and leaves on destruction. Only the
 * helper at the front of the list polls the screen, so a change is handled once and not once per
 * helper; when it leaves, the next one takes over.
 */
#include "utilities/canvas_safe_area_helper.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

using Orvale::Utilities::UI::CanvasSafeAreaHelper;

ORVALE_REGISTER_TYPE(CanvasSafeAreaHelper, "Orvale.Utilities.UI.CanvasSafeAreaHelper") {
    type.Field("safeAreaRects", &CanvasSafeAreaHelper::safeAreaRects).Operation("ApplySafeArea", &CanvasSafeAreaHelper::ApplySafeArea);
}

namespace Orvale::Utilities::UI {

namespace {

Engine::Vec2 Resolution() {
    const Engine::Vec2i r = Engine::Platform::Display().GetResolution();
    return {static_cast<float>(r.x), static_cast<float>(r.y)};
}

} // namespace

// Built on the first call, so it is ready whatever the order in which static objects of other
// files are initialised.
CanvasSafeAreaHelper::Shared& CanvasSafeAreaHelper::State() {
    static Shared shared;
    return shared;
}

Engine::WiredEvent<>& CanvasSafeAreaHelper::onOrientationChange() {
    static Engine::WiredEvent<> event;
    return event;
}

Engine::WiredEvent<>& CanvasSafeAreaHelper::onResolutionChange() {
    static Engine::WiredEvent<> event;
    return event;
}

// canvas and canvasRect are left out because OnCreation looks them up on the copy's own object.
CanvasSafeAreaHelper::CanvasSafeAreaHelper(const CanvasSafeAreaHelper& other)
    : Component(other), safeAreaRects(other.safeAreaRects) {}

Engine::Rect CanvasSafeAreaHelper::ScreenSafeArea() {
    return Engine::Platform::Display().GetSafeArea();
}

// The helper list survives a reset. The next helper created takes fresh values; until then polling
// compares with the zeros and Portrait set here.
void CanvasSafeAreaHelper::ResetScreenChangeVars() {
    Shared& s = State();
    s.screenChangeVarsInitialized = false;
    s.isLandscape = false;
    s.lastOrientation = Engine::ScreenOrientation::Portrait;
    s.lastResolution = {0, 0};
    s.lastSafeArea = {0, 0};
    s.lastSafeAreaRect = {};
}

void CanvasSafeAreaHelper::OnCreation() {
    Shared& s = State();
    if (std::find(s.helpers.begin(), s.helpers.end(), this) == s.helpers.end())
        s.helpers.push_back(this);
    canvas = GetComponent<Engine::Canvas>();
    canvasRect = GetComponent<Engine::UIRect>();
    // Only the first helper since a reset takes the starting values. A later one overwriting them
    // would hide a change that polling has not yet noticed.
    if (!s.screenChangeVarsInitialized) {
        s.lastOrientation = Engine::Platform::Display().GetOrientation();
        s.lastResolution = Resolution();
        const Engine::Rect safe = ScreenSafeArea();
        s.lastSafeArea = {safe.width, safe.height};
        s.lastSafeAreaRect = safe;
        s.screenChangeVarsInitialized = true;
    }
}

void CanvasSafeAreaHelper::BeforeFirstFrame() {
    ApplySafeArea();
}

void CanvasSafeAreaHelper::Leave() {
    std::erase(State().helpers, this);
}

void CanvasSafeAreaHelper::OnDestroyed() {
    Leave();
}

void CanvasSafeAreaHelper::ApplySafeArea() {
    if (!safeAreaRects)
        return;
    Engine::UIRect* rect = canvasRect.Get();
    if (!rect) {
        Engine::Log::Error("[CanvasSafeAreaHelper] no canvas rectangle on this object", &sceneObject());
        return;
    }
    // The canvas is measured below, so its layout is brought up to date first.
    if (Engine::Canvas* c = canvas.Get())
        c->UpdateLayout();
    const Engine::Rect safe = ScreenSafeArea();
    const Engine::Rect canvasPixels = rect->GetScreenRect();
    const float cw = canvasPixels.width;
    const float ch = canvasPixels.height;
    // The negated comparisons refuse a NaN size along with zero and negative ones, before the
    // divisions.
    if (!(cw > 0) || !(ch > 0)) {
        Engine::Log::Error("[CanvasSafeAreaHelper] the canvas has no size yet; the safe area is not applied",
                           &sceneObject());
        return;
    }
    // Pixels become fractions of the canvas: with a canvas of 1000 by 2000 and a safe area at y
    // 100, full width and 1800 high, the anchors are (0, 0.05) and (1, 0.95).
    const Engine::Vec2 anchorMin{safe.x / cw, safe.y / ch};
    const Engine::Vec2 anchorMax{(safe.x + safe.width) / cw, (safe.y + safe.height) / ch};
    for (const auto& ref : *safeAreaRects)
        if (Engine::UIRect* r = ref.Get()) {
            r->SetAnchors(anchorMin, anchorMax);
            // The rectangle covers exactly the anchors' box.
            r->SetSizeDelta({0, 0});
            r->SetAnchoredPosition({0, 0});
        }
}

void CanvasSafeAreaHelper::EveryFrame() {
    const Shared& s = State();
    if (s.helpers.empty() || s.helpers.front() != this)
        return;
    if (Engine::Platform::AppInfo().IsMobilePlatform()) {
        // Both checks run, since one turn can alter both values. Orientation listeners are called
        // before this frame's re-anchoring, so they still see the old anchors.
        if (Engine::Platform::Display().GetOrientation() != s.lastOrientation)
            OrientationChanged();
        if (ScreenSafeArea() != State().lastSafeAreaRect)
            SafeAreaChanged();
    } else if (Resolution() != s.lastResolution) {
        ResolutionChanged();
    }
}

void CanvasSafeAreaHelper::OrientationChanged() {
    Shared& s = State();
    // The new values are stored before the event is raised, so listeners read the new isLandscape
    // and the next poll does not report the same change again.
    s.lastOrientation = Engine::Platform::Display().GetOrientation();
    s.lastResolution = Resolution();
    s.isLandscape = Engine::IsLandscape(s.lastOrientation);
    onOrientationChange().Invoke();
}

void CanvasSafeAreaHelper::ResolutionChanged() {
    Shared& s = State();
    const Engine::Vec2 resolution = Resolution();
    if (resolution == s.lastResolution)
        return;
    s.lastResolution = resolution;
    s.isLandscape = resolution.x > resolution.y;
    onResolutionChange().Invoke();
}

void CanvasSafeAreaHelper::SafeAreaChanged() {
    Shared& s = State();
    const Engine::Rect safe = ScreenSafeArea();
    if (safe == s.lastSafeAreaRect)
        return;
    s.lastSafeArea = {safe.width, safe.height};
    s.lastSafeAreaRect = safe;
    // A helper may be destroyed by a listener of its re-anchoring; walk a copy.
    const std::vector<CanvasSafeAreaHelper*> all = s.helpers;
    for (CanvasSafeAreaHelper* h : all)
        h->ApplySafeArea();
}

Engine::Vec2 CanvasSafeAreaHelper::GetCanvasSize() {
    const Shared& s = State();
    if (s.helpers.empty()) {
        Engine::Log::Error("[CanvasSafeAreaHelper] GetCanvasSize: no canvas has a safe-area helper");
        return {0, 0};
    }
    Engine::UIRect* rect = s.helpers.front()->canvasRect.Get();
    return rect ? rect->sizeDelta() : Engine::Vec2{0, 0};
}

Engine::Vec2 CanvasSafeAreaHelper::GetSafeAreaSize() {
    for (CanvasSafeAreaHelper* h : State().helpers) {
        // A helper without a list is passed over; one whose list is empty or starts with an empty
        // reference ends the search with the canvas size.
        if (!h->safeAreaRects)
            continue;
        if (h->safeAreaRects->empty() || !h->safeAreaRects->front()) {
            Engine::Log::Error("[CanvasSafeAreaHelper] GetSafeAreaSize: the first helper's list has no rectangle",
                               &h->sceneObject());
            return GetCanvasSize();
        }
        return h->safeAreaRects->front()->rect().size();
    }
    return GetCanvasSize();
}

} // namespace Orvale::Utilities::UI
