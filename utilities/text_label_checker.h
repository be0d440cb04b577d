#pragma once
// TextLabelChecker ("Orvale.Utilities.TextLabelChecker"): a shared holder of the font sizes and font
// names text labels may use. It only holds the lists; nothing in the app reads them yet.

#include "engine/core/component.h"

#include <string>
#include <vector>

namespace Orvale::Utilities {

class TextLabelChecker : public Engine::Component {
public:
    /// Name of the shared instance's scene object and template.
    static constexpr const char* DefaultTextLabelCheckerName = "DefaultTextLabelChecker";

    /// Finds the shared instance (the object of that name, else a clone of its template) and keeps it
    /// across scene changes; does nothing once it is there.
    static void Initialize();
    /// Whether the shared instance is present.
    static bool TextLabelCheckerCreated();
    /// The shared instance, or null.
    static TextLabelChecker* DefaultTextLabelChecker();

    std::vector<int32_t> acceptableFontSizes;
    std::vector<std::string> acceptableFontNames;

private:
    static Engine::Ref<TextLabelChecker>& defaultTextLabelChecker();
};

} // namespace Orvale::Utilities
