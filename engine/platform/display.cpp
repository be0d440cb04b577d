/*
 * Holds the display methods that need more than a plain getter, clamping reported sizes and
 * falling back to values derived from the resolution.
 */
#include "engine/platform/display.h"

#include <algorithm>

namespace Engine {
namespace {

Rect WholeScreen(Vec2i resolution) {
    return {0, 0, static_cast<float>(resolution.x), static_cast<float>(resolution.y)};
}

} // namespace

void DesktopDisplay::SetWindowSize(int width, int height) {
    resolution_ = {std::max(width, 0), std::max(height, 0)};
}

void DesktopDisplay::SetDpi(float dpi) {
    // The test is written so that NaN, like a negative density, ends up as 0, meaning unknown.
    dpi_ = dpi > 0 ? dpi : 0;
}

Rect DesktopDisplay::GetSafeArea() const {
    return WholeScreen(resolution_);
}

Rect TestDisplay::GetSafeArea() const {
    return safeArea_ ? *safeArea_ : WholeScreen(resolution_);
}

ScreenOrientation TestDisplay::GetOrientation() const {
    return orientation_ ? *orientation_ : OrientationOf(resolution_);
}

} // namespace Engine
