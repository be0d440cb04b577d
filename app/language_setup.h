#pragma once
// Picks the display language at start-up from the device language, then opens the next scene.

#include "app/scene_loader.h"
#include "engine/core/component.h"
#include "engine/platform/system_language.h"

#include <string>
#include <vector>

class LanguageSetup : public Engine::Component {
public:
    /// A candidate: the table's language key and the device language it stands for.
    struct Language {
        std::string languageKey;
        Engine::SystemLanguage systemLanguage = Engine::SystemLanguage::Unknown;
        /// Texts of this language read right to left (set before the language is selected).
        bool rightToLeft = false;

        const std::string& LanguageKey() const { return languageKey; }
        Engine::SystemLanguage SystemLanguage() const { return systemLanguage; }
    };

    std::vector<Language> languages;
    Engine::Ref<Orvale::Utilities::SceneManagement::SceneLoader> sceneLoader;

    /// "IT" first, then each entry matching the device language in list order; the last match wins.
    void SetupLanguage();

protected:
    void OnCreation() override;
};
