/*
 * Swaps the process-wide runtime, settings store and asset root for the test's own and empties the
 * log capture, then puts the earlier runtime back. Tests write files under the asset folder and
 * move time on with Step.
 */
#pragma once
// A fresh runtime, settings store and asset folder per test of the app's frame components.

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

class AppTest : public ::testing::Test {
public:
    AppTest() {
        previous = Engine::Runtime::CurrentOrNull();
        Engine::Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Runtime::SetCurrent(runtime.get());
        settings = Engine::SettingsStore::OpenInMemory();
        Engine::SettingsStore::SetCurrent(settings.get());
        Engine::Log::SetEchoToStderr(false);
        Engine::Log::ClearCapture();
        // The process id keeps parallel test processes apart, the counter the tests within one
        // process.
        assets = std::filesystem::temp_directory_path() /
                 ("orvale-app-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "Resources" / "Prefabs");
        Engine::Resources::SetAssetRoot(assets);
        Engine::Data::Install(*runtime);
    }
    ~AppTest() override {
        // The runtime goes first, so its objects are torn down while the settings store and the
        // asset folder still exist.
        runtime.reset();
        Engine::SettingsStore::SetCurrent(nullptr);
        Engine::Runtime::SetCurrent(previous);
        Engine::Resources::ClearCache();
        std::filesystem::remove_all(assets);
    }
    void Step(int frames = 1) {
        // Time is simulated: Step(60) is one second of game time, however long it takes to run.
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60.0);
    }
    void WriteFile(const std::filesystem::path& relative, const std::string& text) {
        // The stream does not create folders, so the target folder must exist; the temporary
        // closes at the end of the statement, leaving a complete file.
        std::ofstream(assets / relative) << text;
    }

    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::SettingsStore> settings;
    std::filesystem::path assets;
    Engine::Runtime* previous = nullptr;
    static inline int counter = 0;
};
