// Opening a scene and drawing its first full frame at 1280 × 800, one core:
//   Open/DrawingFullSlots  the drawing scene with all 16 slots holding 60 moves: the scene file read
//                          and built, the board's first frame (the slots read from the store, the 32
//                          slot previews and the empty board built) and the first full picture
//   Open/DrawingEmptySlots the same on a fresh install (16 empty slots), to tell what the full slots cost
//   Open/MainMenu          the main menu the same way (its first frame and picture), in the same run
// Each iteration starts from a fresh runtime and settings store (filled outside the timing), so
// nothing is reused between iterations but the loaded assets (sprites, fonts, templates, clips),
// which the app also keeps for its whole life.

#include "drawing/draw_controller.h"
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

#include "bench/support/app_scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Engine;

namespace {

std::unique_ptr<SettingsStore> FullSlots() {
    auto store = SettingsStore::OpenInMemory();
    const std::string prefix(DrawController::kSaveSlotsPrefix);
    for (int i = 0; i < DrawController::saveSlotCount; ++i) {
        const std::string slot = prefix + "[" + std::to_string(i) + "]";
        store->SetInt(slot, DrawController::maxDrawSize);
        for (int j = 0; j < DrawController::maxDrawSize; ++j) {
            // A zig-zag that never repeats its newest point.
            store->SetInt(slot + "[" + std::to_string(j) + "].x", (j + i) % 5);
            store->SetInt(slot + "[" + std::to_string(j) + "].y", (j / 5 + (j % 2)) % 5);
        }
    }
    return store;
}

void OpenScene(benchmark::State& state, const char* name, bool fullSlots) {
    BenchSupport::AppScreen screen;
    const auto file = std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / (std::string(name) + ".json");
    for (auto _ : state) {
        state.PauseTiming();
        auto store = fullSlots ? FullSlots() : SettingsStore::OpenInMemory();
        SettingsStore::SetCurrent(store.get());
        auto runtime = BenchSupport::MakeAppRuntime();
        SceneRenderer::Shared().SetAlwaysRedraw(true);
        state.ResumeTiming();

        std::string error;
        auto scene = Data::LoadSceneFile(file, error);
        if (!scene) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
        runtime->Frame(1.0 / 60);
        const RenderTexture& frame = SceneRenderer::Shared().RenderFrame();
        benchmark::DoNotOptimize(&frame);

        state.PauseTiming();
        if (fullSlots) {
            // The board really read every slot.
            auto boards = runtime->FindComponents<DrawController>();
            size_t moves = 0;
            for (const auto& slot : boards.empty() ? std::vector<std::vector<Vec2i>>{} : boards[0]->saveSlots)
                moves += slot.size();
            if (moves != 16 * 60) {
                state.SkipWithError("the board did not read the 16 full slots");
                break;
            }
        }
        runtime.reset();
        Runtime::SetCurrent(nullptr);
        Input::Reset();
        SettingsStore::SetCurrent(nullptr);
        state.ResumeTiming();
    }
}

void BM_Open_DrawingFullSlots(benchmark::State& state) {
    OpenScene(state, "Drawing", true);
}
BENCHMARK(BM_Open_DrawingFullSlots)->Unit(benchmark::kMillisecond);

void BM_Open_DrawingEmptySlots(benchmark::State& state) {
    OpenScene(state, "Drawing", false);
}
BENCHMARK(BM_Open_DrawingEmptySlots)->Unit(benchmark::kMillisecond);

void BM_Open_MainMenu(benchmark::State& state) {
    OpenScene(state, "MainMenu", false);
}
BENCHMARK(BM_Open_MainMenu)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
