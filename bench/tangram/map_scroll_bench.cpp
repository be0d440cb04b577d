// Scrolling the level map, one core, 1280 × 800, every frame updated and drawn in full:
//   MapScroll/Cards30  the shipped map: from card 1 to card 30 and back, 4 frames a card each way
//   MapScroll/Cards10  a map of the first 10 levels (written by make_scene.py --levels 10 into the build), the same
//                      240 frames from card 1 to card 10 and back, in the same run
// An iteration is the whole scroll. Counters: frame_ms (mean), p99_ms and longest_ms of the frames,
// each frame = the runtime's update (the map's scroll, buttons and robot) plus the full picture;
// update_ms and draw_ms: the mean of each half (the drawing includes its layout pass);
// commands and painted: the drawing commands of the last frame (content the map's viewport cuts away
// builds none), and those it painted.
// The scroll is set through the scroll view's normalised position, as the map's centring does.
// Run pinned to one core, e.g. taskset -c 3 map_scroll_bench --benchmark_repetitions=5

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/scene_renderer.h"
#include "engine/ui/scroll_view.h"
#include "tangram/map/tangram_map_controller.h"

#include "bench/support/app_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int kFrames = 240;

void Scroll(benchmark::State& state, const std::filesystem::path& file, size_t cards) {
    BenchSupport::AppScreen screen;
    auto store = SettingsStore::OpenInMemory();
    SettingsStore::SetCurrent(store.get());
    auto runtime = BenchSupport::MakeAppRuntime();
    SceneRenderer::Shared().SetAlwaysRedraw(true);
    std::string error;
    auto scene = Data::LoadSceneFile(file, error);
    if (!scene) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
    for (int i = 0; i < 30; ++i) {
        runtime->Frame(1.0 / 60);
        SceneRenderer::Shared().RenderFrame();
    }
    auto maps = runtime->FindComponents<TangramMapController>();
    if (maps.empty() || !maps[0]->scroll || maps[0]->levelButtons.size() != cards) {
        state.SkipWithError("no map with the expected cards");
        return;
    }
    ScrollView* view = maps[0]->scroll.Get();

    std::vector<double> frames;
    double updateMs = 0, drawMs = 0;
    frames.reserve(static_cast<size_t>(kFrames) * 64);
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            const int half = kFrames / 2;
            const float t = static_cast<float>(f < half ? f : kFrames - f) / static_cast<float>(half);
            const auto start = std::chrono::steady_clock::now();
            view->SetHorizontalNormalizedPosition(t);
            runtime->Frame(1.0 / 60);
            const auto updated = std::chrono::steady_clock::now();
            const RenderTexture& picture = SceneRenderer::Shared().RenderFrame();
            benchmark::DoNotOptimize(&picture);
            const auto end = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            updateMs += std::chrono::duration<double, std::milli>(updated - start).count();
            drawMs += std::chrono::duration<double, std::milli>(end - updated).count();
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double ms : frames)
        sum += ms;
    state.counters["frame_ms"] = sum / static_cast<double>(frames.size());
    state.counters["update_ms"] = updateMs / static_cast<double>(frames.size());
    state.counters["draw_ms"] = drawMs / static_cast<double>(frames.size());
    state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["longest_ms"] = sorted.back();
    state.counters["commands"] = static_cast<double>(SceneRenderer::Shared().stats().commands);
    state.counters["painted"] = static_cast<double>(SceneRenderer::Shared().stats().painted);
    runtime.reset();
    Runtime::SetCurrent(nullptr);
    Input::Reset();
    SettingsStore::SetCurrent(nullptr);
}

void BM_MapScroll_Cards30(benchmark::State& state) {
    Scroll(state, std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / "Tangram.json", 30);
}
BENCHMARK(BM_MapScroll_Cards30)->Unit(benchmark::kMillisecond);

void BM_MapScroll_Cards10(benchmark::State& state) {
    Scroll(state, ORVALE_MAP10_SCENE, 10);
}
BENCHMARK(BM_MapScroll_Cards10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
