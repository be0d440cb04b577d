#pragma once

// What a benchmark that opens the app's scenes needs: a 1280 × 800 test platform, the shipped
// assets and the system fonts (AppScreen), and a runtime with input, headless audio and scene data
// installed, current from the moment it is made, with a renderer that keeps nothing of an earlier
// runtime (MakeAppRuntime).

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/ui/scene_renderer.h"

#include <memory>

namespace BenchSupport {

struct AppScreen {
    AppScreen() {
        platform.display.SetResolution({1280, 800});
        Engine::Log::SetEchoToStderr(false);
        Engine::Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        Engine::FontRegistry::Shared().LoadSystemFonts();
    }
    Engine::TestPlatform platform;
};

inline std::unique_ptr<Engine::Runtime> MakeAppRuntime() {
    Engine::Runtime::SetCurrent(nullptr);
    auto runtime = std::make_unique<Engine::Runtime>();
    Engine::Runtime::SetCurrent(runtime.get());
    Engine::Input::Install(*runtime);
    Engine::Audio::InstallHeadless(*runtime);
    Engine::Data::Install(*runtime);
    Engine::SceneRenderer::Shared().Reset();
    return runtime;
}

} // namespace BenchSupport
