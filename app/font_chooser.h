#pragma once
// Swaps its text label's font for an alternative font when the device's language is one of a
// listed set (for scripts the default font lacks). Acts once, on creation.

#include "engine/core/component.h"
#include "engine/platform/system_language.h"

#include <string>
#include <vector>

class FontChooser : public Engine::Component {
public:
    std::vector<Engine::SystemLanguage> alternativeFontLanguages;
    /// The font to use for them, by its registered name (e.g. "NotoSansArabic-Regular").
    std::string alternativeFont;
    /// Factor on the label's sizes (font size, best-fit bounds) with the alternative font, so a
    /// face that looks smaller at the same size matches the default font's apparent size.
    float alternativeFontScale = 1;

protected:
    void OnCreation() override;
};
