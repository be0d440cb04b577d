/*
 * Turns the scaling settings and the current screen into the two values a root canvas lays out and
 * draws by. Handle() reads the pixel size and DPI, passes them through the two const Compute
 * methods and writes the results to the canvas. It runs again each frame, so a resized window or
 * an edited setting takes effect without any notification. Disabling the scaler puts fixed values
 * back.
 */
#include "engine/ui/canvas_scaler.h"

#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

using Engine::CanvasScaler;

ORVALE_REGISTER_TYPE(CanvasScaler, "Engine.CanvasScaler") {
    type.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("physicalUnit", &CanvasScaler::physicalUnit)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI)
        .Field("dynamicPixelsPerUnit", &CanvasScaler::dynamicPixelsPerUnit)
        .Operation("Handle", &CanvasScaler::Handle);
}

namespace Engine {

float CanvasScaler::UnitsPerInch(PhysicalUnit unit) {
    switch (unit) {
    case PhysicalUnit::Centimeters:
        return 2.54f;
    case PhysicalUnit::Millimeters:
        return 25.4f;
    case PhysicalUnit::Inches:
        return 1;
    case PhysicalUnit::Points:
        return 72;
    case PhysicalUnit::Picas:
        return 6;
    }
    return 72;
}

float CanvasScaler::ComputeScaleFactor(Vec2 screenSize, float screenDpi) const {
    float s = 1;
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        s = scaleFactor;
        break;
    case ScaleMode::ScaleWithScreenSize: {
        // Written as negated comparisons so that NaN is rejected along with zero and negative
        // sizes, before the divisions below.
        if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0))
            return 1;
        const float kx = screenSize.x / referenceResolution.x;
        const float ky = screenSize.y / referenceResolution.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending in log space makes a 0.5 match treat doubling the width and halving the
            // height as no change, where a linear blend would not.
            const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // For a 1600x600 screen and an 800x600 reference, kx is 2 and ky is 1; a match of 0.5
            // gives 2^0.5, about 1.41.
            s = std::exp2(std::log2(kx) * (1 - t) + std::log2(ky) * t);
            break;
        }
        // The smaller ratio keeps the whole reference area on screen: 1 in the example above,
        // where Shrink gives 2.
        case ScreenMatchMode::Expand:
            s = std::min(kx, ky);
            break;
        case ScreenMatchMode::Shrink:
            s = std::max(kx, ky);
            break;
        }
        break;
    }
    case ScaleMode::ConstantPhysicalSize: {
        const float dpi = screenDpi > 0 ? screenDpi : fallbackScreenDPI;
        // Pixels per physical unit: 96 DPI in points gives 96 / 72, about 1.33.
        s = dpi / UnitsPerInch(physicalUnit);
        break;
    }
    }
    // A screen side of zero makes log2 infinite and the blend zero or NaN; such results become 1.
    return s > 0 && std::isfinite(s) ? s : 1;
}

float CanvasScaler::ComputeReferencePixelsPerUnit() const {
    // With 100 pixels per unit, points and a sprite DPI of 96 this gives 100 * 72 / 96 = 75.
    if (uiScaleMode == ScaleMode::ConstantPhysicalSize && defaultSpriteDPI > 0)
        return referencePixelsPerUnit * UnitsPerInch(physicalUnit) / defaultSpriteDPI;
    return referencePixelsPerUnit;
}

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    // Nested canvases are left untouched.
    if (!canvas || !canvas->isRootCanvas())
        return;
    const Vec2 screen = canvas->PixelSize();
    canvas->SetScaleFactor(ComputeScaleFactor(screen, Platform::Display().GetDpi()));
    canvas->SetReferencePixelsPerUnit(ComputeReferencePixelsPerUnit());
}

void CanvasScaler::OnEnabled() {
    Handle();
}

void CanvasScaler::EveryFrame() {
    Handle();
}

void CanvasScaler::OnDisabled() {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        canvas->SetScaleFactor(1);
        canvas->SetReferencePixelsPerUnit(100);
    }
}

} // namespace Engine
