#pragma once
// A fresh settings store, a silent log, an empty asset folder and Localization back at its initial
// state for every test; resources are served from a map through the loading hook.

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/settings/settings_store.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace Orvale::Utilities {

class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        settings = Engine::SettingsStore::OpenInMemory();
        Engine::SettingsStore::SetCurrent(settings.get());
        Engine::Log::SetEchoToStderr(false);
        Engine::Log::ClearCapture();
        LocalizationTestAccess::ResetAll();
        previousRoot = Engine::Resources::assetRoot();
        assets = std::filesystem::temp_directory_path() /
                 ("orvale-localization-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(assets / "Resources");
        Engine::Resources::SetAssetRoot(assets);
        Localization::loadFunction = [this](std::string_view name) -> std::optional<std::string> {
            fetched.emplace_back(name);
            auto it = resources.find(name);
            if (it == resources.end())
                return std::nullopt;
            return it->second;
        };
    }
    ~LocalizationTest() override {
        LocalizationTestAccess::ResetAll();
        Engine::SettingsStore::SetCurrent(nullptr);
        Engine::Resources::SetAssetRoot(previousRoot);
        std::filesystem::remove_all(assets);
    }

    static int Logged(Engine::LogLevel level, std::string_view fragment) {
        return Engine::Log::CountContaining(level, fragment);
    }
    static int Errors() { return Logged(Engine::LogLevel::Error, ""); }
    static int Warnings() { return Logged(Engine::LogLevel::Warning, ""); }
    std::string StoredLanguage() const { return settings->GetString("Language", "<none>"); }

    std::unique_ptr<Engine::SettingsStore> settings;
    std::map<std::string, std::string, std::less<>> resources; // served by Localization::loadFunction
    std::vector<std::string> fetched;                          // names asked of the hook, in order
    std::filesystem::path assets;
    std::filesystem::path previousRoot;
    static inline int counter = 0;
};

// Six columns as the app's table has them, and a few rows that exercise the fallbacks.
inline const std::string kTable =
    "KEY,IT,English,French,German,Spanish,Arabic\n"
    "HELLO,Ciao,Hello,Bonjour,Hallo,Hola,\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n"
    "ONLY_EN,,Only English,,,,\n"
    "ONLY_FR,,,Seulement\n"
    "ONLY_IT,Solo\n"
    "COMMA,a{c}b,x{c}y\n"
    "QUOTED,\"uno, due\",\"say \"\"hi\"\"\",\"deux\nlignes\"\n";

} // namespace Orvale::Utilities
