/*
 * Replaces the label's font on creation if the device language is listed, then rescales its sizes.
 * Each failed check ends the work early, so an unlisted language, a missing label or an
 * unavailable font leaves the sizes as they were.
 */
#include "app/font_chooser.h"

#include "app/system_language_field.h"
#include "engine/core/log.h"
#include "engine/math/checked_cast.h"
#include "engine/platform/platform.h"
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>

ORVALE_REGISTER_TYPE(FontChooser, "FontChooser") {
    type.Field("alternativeFontLanguages", &FontChooser::alternativeFontLanguages)
        .Field("alternativeFont", &FontChooser::alternativeFont)
        .Field("alternativeFontScale", &FontChooser::alternativeFontScale);
}

void FontChooser::OnCreation() {
    // The device's language, not the one chosen in the table.
    Engine::SystemLanguage device = Engine::Platform::Language().GetSystemLanguage();
    if (std::find(alternativeFontLanguages.begin(), alternativeFontLanguages.end(), device) ==
        alternativeFontLanguages.end())
        return;
    auto* label = GetComponent<Engine::TextLabel>();
    if (!label) {
        Engine::Log::Warning("FontChooser: no text label on this object", &sceneObject());
        return;
    }
    if (!label->SetFont(alternativeFont)) {
        Engine::Log::Error("FontChooser: font '" + alternativeFont + "' is not available", &sceneObject());
        return;
    }
    // Zero, negative and NaN factors fail the first test and leave the sizes unscaled.
    if (alternativeFontScale > 0 && alternativeFontScale != 1) {
        // The scale comes from scene data: a huge one gives the largest size, not a wrapped one.
        auto scaled = [this](int size) {
            // Rounds to the nearest whole size, halves away from zero: 14 × 1.25 = 17.5 gives 18.
            return Engine::ClampedCast<int>(std::round(static_cast<double>(size) * alternativeFontScale));
        };
        // The best-fit bounds are scaled by the same factor as the font size, so the three keep
        // their proportions.
        label->SetFontSize(scaled(label->fontSize()));
        label->SetBestFitMinSize(scaled(label->bestFitMinSize()));
        label->SetBestFitMaxSize(scaled(label->bestFitMaxSize()));
    }
}
