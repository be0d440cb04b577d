// Opening a scene as the app does, one core, 1280 × 800: reading the scene file, opening it, and
// its first frame updated and drawn in full. Every iteration starts from an empty resource cache,
// as the first opening in a run does.
//   SceneOpen/Tangram/WarmCache   the SVG rasters kept on disk by an earlier opening
//   SceneOpen/Tangram/ColdCache   an empty raster cache folder: every picture parsed and drawn
//   SceneOpen/MainMenu/WarmCache  the main menu (its theme starts at once)
// Counters: read_ms (the scene file read and built), open_ms (creation and enabling),
// frame_ms (the first frame with its drawing), each the mean of the iterations.
// Run pinned to one core, e.g. taskset -c 3 scene_open_bench --benchmark_repetitions=5

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/scene_renderer.h"

#include "bench/support/app_scene.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Engine;

namespace {

double Ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void Open(benchmark::State& state, const char* sceneName, bool warm) {
    BenchSupport::AppScreen screen;
    const auto cache = std::filesystem::temp_directory_path() / ("orvale-scene-open-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
    Sprite::SetRasterCacheFolder(cache);
    auto store = SettingsStore::OpenInMemory();
    SettingsStore::SetCurrent(store.get());
    const std::filesystem::path file = std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / (std::string(sceneName) + ".json");

    double read = 0, open = 0, frame = 0;
    int n = 0;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm || first)
            std::filesystem::remove_all(cache);
        Resources::ClearCache();
        auto runtime = BenchSupport::MakeAppRuntime();
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        std::string error;
        auto scene = Data::LoadSceneFile(file, error);
        if (!scene) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double r = Ms(t0);
        t0 = std::chrono::steady_clock::now();
        runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
        const double o = Ms(t0);
        t0 = std::chrono::steady_clock::now();
        runtime->Frame(1.0 / 60);
        const RenderTexture& picture = SceneRenderer::Shared().RenderFrame();
        benchmark::DoNotOptimize(&picture);
        const double f = Ms(t0);

        state.PauseTiming();
        // The warm rows measure from the second iteration on: the first one filled the cache.
        if (!(warm && first)) {
            read += r;
            open += o;
            frame += f;
            ++n;
        }
        first = false;
        runtime.reset();
        Runtime::SetCurrent(nullptr);
        Input::Reset();
        state.ResumeTiming();
    }
    if (n > 0) {
        state.counters["read_ms"] = read / n;
        state.counters["open_ms"] = open / n;
        state.counters["frame_ms"] = frame / n;
    }
    Sprite::SetRasterCacheFolder({});
    std::filesystem::remove_all(cache);
    SettingsStore::SetCurrent(nullptr);
}

void BM_SceneOpen_Tangram_WarmCache(benchmark::State& state) {
    Open(state, "Tangram", true);
}
BENCHMARK(BM_SceneOpen_Tangram_WarmCache)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SceneOpen_Tangram_ColdCache(benchmark::State& state) {
    Open(state, "Tangram", false);
}
BENCHMARK(BM_SceneOpen_Tangram_ColdCache)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SceneOpen_MainMenu_WarmCache(benchmark::State& state) {
    Open(state, "MainMenu", true);
}
BENCHMARK(BM_SceneOpen_MainMenu_WarmCache)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
