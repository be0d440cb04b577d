#pragma once
// A canvas scaler that picks, from a table of aspect ratios, the scaling settings that fit the
// screen, so one layout serves phones and tablets of different shapes.

#include "engine/ui/canvas_scaler.h"

#include <vector>

class AdaptiveCanvasScaler : public Engine::CanvasScaler {
public:
    /// An aspect ratio (width, height) and the ten scaler settings it imposes.
    struct RatioMapping {
        Engine::Vec2 ratio{0, 0};
        Engine::ScaleMode uiScaleMode = Engine::ScaleMode::ConstantPixelSize;
        float referencePixelsPerUnit = 100;
        float scaleFactor = 1;
        Engine::Vec2 referenceResolution{800, 600};
        Engine::ScreenMatchMode screenMatchMode = Engine::ScreenMatchMode::MatchWidthOrHeight;
        float matchWidthOrHeight = 0;
        Engine::PhysicalUnit physicalUnit = Engine::PhysicalUnit::Points;
        float fallbackScreenDPI = 96;
        float defaultSpriteDPI = 96;
        float dynamicPixelsPerUnit = 1;

        float Ratio() const { return ratio.x / ratio.y; }
    };

    /// Tolerance of the ratio match (a 1280 × 720 screen matches 16:9 despite rounding).
    static constexpr float smallValue = 0.01f;
    /// The mappings, expected in ascending order of ratio.
    std::vector<RatioMapping> map;
    /// Index of the mapping last copied into the scaler; -1 for none.
    int lastAppliedIndex = -1;

    /// Copies the last mapping not wider than the screen (once per change), then scales.
    void Handle() override;
};
