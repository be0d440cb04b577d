#pragma once
// The canvas scaler ("Engine.CanvasScaler"): chooses its canvas's scale factor from the screen by
// one of three modes. Its handling step runs when it is enabled and then every frame; a derived
// scaler overrides Handle() (e.g. to pick settings by aspect ratio) and calls the base.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace Engine {

class Canvas;

/// How the canvas is scaled to the screen.
enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
/// How the screen is matched against the reference resolution.
enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
/// The unit one canvas unit stands for in the constant-physical-size mode.
enum class PhysicalUnit : int32_t { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

class CanvasScaler : public Component {
public:
    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler& other) = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// Sprite pixels per canvas unit for a sprite of 100 pixels per unit.
    float referencePixelsPerUnit = 100;
    /// The scale factor of the constant-pixel-size mode.
    float scaleFactor = 1;
    /// The resolution the layout was made for (scale-with-screen-size mode).
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0;
    PhysicalUnit physicalUnit = PhysicalUnit::Points;
    /// The screen DPI assumed when the device reports none.
    float fallbackScreenDPI = 96;
    /// The DPI at which sprites show at their own size.
    float defaultSpriteDPI = 96;
    /// Kept for scene data; text is drawn from outlines at any scale, so nothing reads it.
    float dynamicPixelsPerUnit = 1;

    /// Applies the settings to the canvas on the same object: its scale factor and reference
    /// pixels per unit. Called when enabled and every frame; derived scalers call the base.
    virtual void Handle();

    /// The scale factor the settings give for a screen of `screenSize` pixels and `screenDpi`
    /// (0: unknown, the fallback DPI is used).
    float ComputeScaleFactor(Vec2 screenSize, float screenDpi) const;
    /// The canvas's reference pixels per unit that the settings give.
    float ComputeReferencePixelsPerUnit() const;
    /// Physical units per inch (2.54 cm, 25.4 mm, 1 in, 72 pt, 6 pc).
    static float UnitsPerInch(PhysicalUnit unit);

protected:
    void OnEnabled() override;
    void EveryFrame() override;
    void OnDisabled() override;
};

} // namespace Engine
