#pragma once
// The set-up that the app modules' tests share: a fresh runtime per case (the current one for its
// duration), an in-memory settings store, the input layer, a headless audio system, a scratch asset
// folder that scene data and templates load from, and a localization table given as CSV text.
// Time passes only through frames of the simulated clock (1/60 s unless a case says otherwise).

#include "tests/engine/core/probe.h"

#include "engine/audio/audio_system.h"
#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace Engine::Testing {

class AppRuntimeTest : public RuntimeTest {
public:
    /// `table` is the CSV text of the "Localization" resource; its column `language` is selected.
    explicit AppRuntimeTest(std::string table = "KEY,English\n", std::string language = "English") {
        static std::atomic<int> counter{0};
        settings = SettingsStore::OpenInMemory();
        SettingsStore::SetCurrent(settings.get());
        Input::Install(*runtime);
        Audio::InstallHeadless(*runtime);
        assets = std::filesystem::temp_directory_path() /
                 ("orvale-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(assets / "Resources" / "Prefabs");
        std::filesystem::create_directories(assets / "scenes");
        Resources::SetAssetRoot(assets);
        Data::Install(*runtime);
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        Orvale::Utilities::Localization::loadFunction =
            [table](std::string_view name) -> std::optional<std::string> {
            if (name != "Localization")
                return std::nullopt;
            return table;
        };
        Orvale::Utilities::Localization::language(language);
    }
    ~AppRuntimeTest() override {
        runtime.reset();
        Input::Reset();
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        SettingsStore::SetCurrent(nullptr);
        Resources::ClearCache();
        std::error_code ignored;
        std::filesystem::remove_all(assets, ignored);
    }

    /// Writes a file under the asset folder (a template goes to "Resources/Prefabs/<name>.json").
    void WriteAsset(const std::filesystem::path& relative, const std::string& text) {
        std::filesystem::create_directories((assets / relative).parent_path());
        std::ofstream(assets / relative) << text;
    }
    /// Frames of 1/60 s that `seconds` covers.
    static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
    /// The key goes down for one frame, then up for one.
    void PressKey(KeyCode key) {
        Input::FeedKey(key, true);
        Step();
        Input::FeedKey(key, false);
        Step();
    }

    std::unique_ptr<SettingsStore> settings;
    std::filesystem::path assets;
};

} // namespace Engine::Testing
