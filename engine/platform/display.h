#pragma once
// The screen the app draws on: its size in pixels, density, safe area and orientation.

#include <cstdint>
#include <optional>

#include "engine/math/rect.h"
#include "engine/math/vec.h"

namespace Engine {

/// Which way the screen is held, by the platform's values (stored as these numbers in scene data).
/// Landscape left is the device turned anticlockwise from portrait (its top edge to the left).
enum class ScreenOrientation : int32_t {
    Undetermined = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

/// The orientation that a screen of `resolution` pixels has when nothing forces one: landscape left
/// when wider than tall, else portrait.
constexpr ScreenOrientation OrientationOf(Vec2i resolution) {
    return resolution.x > resolution.y ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

/// True for the two landscape values.
constexpr bool IsLandscape(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
}

/// Tells the size and shape of the screen.
class DisplayService {
public:
    virtual ~DisplayService() = default;
    /// Width and height of the screen in pixels.
    virtual Vec2i GetResolution() const = 0;
    /// Dots per inch of the screen; 0 when the device does not tell.
    virtual float GetDpi() const = 0;
    /// The part of the screen free of notches and rounded corners, in pixels from the bottom-left corner.
    virtual Rect GetSafeArea() const = 0;
    /// How the screen is held.
    virtual ScreenOrientation GetOrientation() const = 0;
};

/// The desktop window as the screen: the host reports its size whenever it changes; the whole
/// window is safe and the orientation follows the window's shape.
class DesktopDisplay final : public DisplayService {
public:
    /// Called by the host when the window is made or resized; negative sizes read as 0.
    void SetWindowSize(int width, int height);
    /// Called by the host when the window's monitor tells its density; 0 means unknown.
    void SetDpi(float dpi);

    Vec2i GetResolution() const override { return resolution_; }
    float GetDpi() const override { return dpi_; }
    Rect GetSafeArea() const override;
    ScreenOrientation GetOrientation() const override { return OrientationOf(resolution_); }

private:
    Vec2i resolution_{1280, 720};
    float dpi_ = 0;
};

/// A screen set by a test or a headless script; the safe area is the whole screen and the
/// orientation follows the shape until they are set.
class TestDisplay final : public DisplayService {
public:
    /// Sets the screen's size in pixels.
    void SetResolution(Vec2i resolution) { resolution_ = resolution; }
    /// Sets the density; 0 means unknown.
    void SetDpi(float dpi) { dpi_ = dpi; }
    /// Sets the safe area; nothing returns to the whole screen.
    void SetSafeArea(std::optional<Rect> safeArea) { safeArea_ = safeArea; }
    /// Forces an orientation; nothing returns to the one the shape gives.
    void SetOrientation(std::optional<ScreenOrientation> orientation) { orientation_ = orientation; }

    Vec2i GetResolution() const override { return resolution_; }
    float GetDpi() const override { return dpi_; }
    Rect GetSafeArea() const override;
    ScreenOrientation GetOrientation() const override;

private:
    Vec2i resolution_{1920, 1080};
    float dpi_ = 0;
    std::optional<Rect> safeArea_;
    std::optional<ScreenOrientation> orientation_;
};

} // namespace Engine
