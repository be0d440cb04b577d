/*
 * Keeps one shared TextLabelChecker behind a static reference that Initialize fills and the other
 * functions only read.
 */
#include "utilities/text_label_checker.h"

#include "app/singleton_utility.h"

using Orvale::Utilities::TextLabelChecker;

ORVALE_REGISTER_TYPE(TextLabelChecker, "Orvale.Utilities.TextLabelChecker") {
    type.Field("acceptableFontSizes", &TextLabelChecker::acceptableFontSizes)
        .Field("acceptableFontNames", &TextLabelChecker::acceptableFontNames);
}

namespace Orvale::Utilities {

Engine::Ref<TextLabelChecker>& TextLabelChecker::defaultTextLabelChecker() {
    // A function-local static is built on first use, so it is ready even for callers that run
    // during static initialisation.
    static Engine::Ref<TextLabelChecker> instance;
    return instance;
}

bool TextLabelChecker::TextLabelCheckerCreated() {
    return static_cast<bool>(defaultTextLabelChecker());
}

TextLabelChecker* TextLabelChecker::DefaultTextLabelChecker() {
    return defaultTextLabelChecker().Get();
}

void TextLabelChecker::Initialize() {
    if (TextLabelCheckerCreated())
        return;
    // When the load yields nothing the reference stays empty, so a later Initialize call tries
    // again.
    defaultTextLabelChecker() = SingletonUtility::LoadSingleton<TextLabelChecker>(DefaultTextLabelCheckerName);
    if (TextLabelChecker* checker = defaultTextLabelChecker().Get())
        checker->sceneObject().SurviveSceneChanges();
}

} // namespace Orvale::Utilities
