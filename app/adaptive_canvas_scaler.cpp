/*
 * Copies the settings of the best-fitting ratio entry into the inherited scaler fields, then lets
 * the base class scale with them. Handle measures the screen, searches the table from its end and
 * compares the result with lastAppliedIndex, so the fields are rewritten when the chosen entry
 * changes and not on each call.
 */
#include "app/adaptive_canvas_scaler.h"

#include "engine/platform/platform.h"

using Engine::CanvasScaler;

ORVALE_REGISTER_TYPE(AdaptiveCanvasScaler::RatioMapping, "AdaptiveCanvasScaler.RatioMapping") {
    using M = AdaptiveCanvasScaler::RatioMapping;
    type.Field("ratio", &M::ratio)
        .Field("uiScaleMode", &M::uiScaleMode)
        .Field("referencePixelsPerUnit", &M::referencePixelsPerUnit)
        .Field("scaleFactor", &M::scaleFactor)
        .Field("referenceResolution", &M::referenceResolution)
        .Field("screenMatchMode", &M::screenMatchMode)
        .Field("matchWidthOrHeight", &M::matchWidthOrHeight)
        .Field("physicalUnit", &M::physicalUnit)
        .Field("fallbackScreenDPI", &M::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &M::defaultSpriteDPI)
        .Field("dynamicPixelsPerUnit", &M::dynamicPixelsPerUnit);
}

ORVALE_REGISTER_TYPE(AdaptiveCanvasScaler, "AdaptiveCanvasScaler") {
    type.Base<CanvasScaler>()
        .Field("map", &AdaptiveCanvasScaler::map)
        .Field("lastAppliedIndex", &AdaptiveCanvasScaler::lastAppliedIndex);
}

void AdaptiveCanvasScaler::Handle() {
    Engine::Vec2i resolution = Engine::Platform::Display().GetResolution();
    // A height of 0 gives ratio 0 instead of a division by zero.
    float screenRatio =
        resolution.y != 0 ? static_cast<float>(resolution.x) / static_cast<float>(resolution.y) : 0;
    int found = -1;
    // Walking down an ascending table, the first hit is the widest entry that fits. With 4:3
    // (1.333) and 16:9 (1.778), a 1280 × 800 screen (1.6) rejects 16:9 and takes 4:3.
    for (int i = static_cast<int>(map.size()) - 1; i >= 0; --i)
        if (map[i].Ratio() <= screenRatio + smallValue) {
            found = i;
            break;
        }
    // With no fitting entry the scaler keeps its present settings.
    if (found >= 0 && found != lastAppliedIndex) {
        const RatioMapping& m = map[found];
        uiScaleMode = m.uiScaleMode;
        referencePixelsPerUnit = m.referencePixelsPerUnit;
        scaleFactor = m.scaleFactor;
        referenceResolution = m.referenceResolution;
        screenMatchMode = m.screenMatchMode;
        matchWidthOrHeight = m.matchWidthOrHeight;
        physicalUnit = m.physicalUnit;
        fallbackScreenDPI = m.fallbackScreenDPI;
        defaultSpriteDPI = m.defaultSpriteDPI;
        dynamicPixelsPerUnit = m.dynamicPixelsPerUnit;
        lastAppliedIndex = found;
    }
    CanvasScaler::Handle();
}
