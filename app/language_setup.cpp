#include "app/language_setup.h"

#include "app/system_language_field.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "localization/localization.h"

using Orvale::Utilities::Localization;

ORVALE_REGISTER_TYPE(LanguageSetup::Language, "LanguageSetup.Language") {
    type.Field("languageKey", &LanguageSetup::Language::languageKey)
        .Field("systemLanguage", &LanguageSetup::Language::systemLanguage)
        .Field("rightToLeft", &LanguageSetup::Language::rightToLeft);
}

ORVALE_REGISTER_TYPE(LanguageSetup, "LanguageSetup") {
    type.Field("languages", &LanguageSetup::languages)
        .Field("sceneLoader", &LanguageSetup::sceneLoader)
        .Operation("SetupLanguage", &LanguageSetup::SetupLanguage);
}

void LanguageSetup::OnCreation() {
    SetupLanguage();
    if (auto* loader = sceneLoader.Get())
        loader->Load();
    else
        Engine::Log::Warning("LanguageSetup: no scene loader is set", &sceneObject());
}

void LanguageSetup::SetupLanguage() {
    const Engine::SystemLanguage device = Engine::Platform::Language().GetSystemLanguage();
    // The table shapes right-to-left texts while it reads them, and switching the mode forgets the
    // table; so the mode of the entry that will win is set before the first language is.
    const Language* winner = nullptr;
    for (const Language& candidate : languages)
        if (candidate.systemLanguage == device)
            winner = &candidate;
    bool rightToLeft = winner && winner->rightToLeft;
    if (Localization::IsRTL() != rightToLeft)
        Localization::IsRTL(rightToLeft);

    Localization::language("IT");
    for (const Language& candidate : languages)
        if (candidate.systemLanguage == device)
            Localization::language(candidate.languageKey);
}
