// One save of the drawing board's 16 full slots (60 moves each: 16 count keys and 1,920 x and y
// keys, 1,936 in all) through DrawController::SerializeSaveSlots and the settings store's commit,
// against its ceiling: the same 1,936 keys as raw prepared SQLite upserts in one transaction, on a
// file of the store's layout and journal mode (WAL, synchronous=NORMAL), in the temp folder.
//
//   BM_BoardSave16FullSlots      SerializeSaveSlots + Flush       (target ≤ 1.2 × the raw upserts)
//   BM_RawUpsert16FullSlots      BEGIN, 1,936 prepared upserts, COMMIT
//   BM_BoardSerializeOnly        SerializeSaveSlots alone (building the keys, the store's memory)
//
// Every round moves every point of every drawing, so each save commits all 1,920 move keys (the
// 16 counts stay 60, and the store leaves a value it already holds alone); the raw side writes all
// 1,936 keys. The figures move with the machine's load: pin to one core and compare pairs from one
// run, e.g. taskset -c 3 save_slots_bench --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.

#include "drawing/draw_controller.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/settings/settings_store.h"

#include "bench/support/settings_ceiling.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using BenchSupport::Least;
using BenchSupport::RawStore;
using BenchSupport::TempFolder;
using Engine::SettingsStore;
using Engine::Vec2i;

/// 16 drawings of 60 moves; round r gives every move other coordinates than round r − 1.
std::vector<std::vector<Vec2i>> FullSlots(int round) {
    std::vector<std::vector<Vec2i>> slots(DrawController::saveSlotCount);
    for (int i = 0; i < DrawController::saveSlotCount; ++i)
        for (int j = 0; j < DrawController::maxDrawSize; ++j)
            slots[static_cast<size_t>(i)].push_back({(i + j + round) % 5, (2 * j + i + round) % 5});
    return slots;
}

/// The keys and values a save of FullSlots(round) writes, in the board's order.
void SlotKeys(int round, std::vector<std::string>& keys, std::vector<int>& values) {
    keys.clear();
    values.clear();
    const auto slots = FullSlots(round);
    for (int i = 0; i < DrawController::saveSlotCount; ++i) {
        keys.push_back(DrawController::SlotCountKey(i));
        values.push_back(DrawController::maxDrawSize);
        for (int j = 0; j < DrawController::maxDrawSize; ++j) {
            const Vec2i c = slots[static_cast<size_t>(i)][static_cast<size_t>(j)];
            keys.push_back(DrawController::SlotXKey(i, j));
            values.push_back(c.x);
            keys.push_back(DrawController::SlotYKey(i, j));
            values.push_back(c.y);
        }
    }
}

/// A runtime with a board on one object, its store current.
struct Board {
    explicit Board(SettingsStore& store) {
        Engine::Log::SetEchoToStderr(false);
        SettingsStore::SetCurrent(&store);
        controller = Engine::SceneObject::Create("Board")->AddComponent<DrawController>();
    }
    ~Board() { SettingsStore::SetCurrent(nullptr); }
    Engine::Runtime runtime;
    DrawController* controller = nullptr;
};

void BM_BoardSave16FullSlots(benchmark::State& state) {
    TempFolder folder("save-slots-bench");
    auto store = SettingsStore::Open(folder.path / "settings.sqlite3");
    Board board(*store);
    // Two rounds of drawings ready beforehand; the board swaps between them as a save would.
    std::vector<std::vector<std::vector<Vec2i>>> rounds = {FullSlots(0), FullSlots(1)};
    board.controller->saveSlots = rounds[0];
    board.controller->SerializeSaveSlots();
    store->Flush();
    size_t round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        board.controller->saveSlots = rounds[round];
        round ^= 1;
        state.ResumeTiming();
        board.controller->SerializeSaveSlots();
        if (!store->Flush())
            state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1936);
}
BENCHMARK(BM_BoardSave16FullSlots)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_BoardSerializeOnly(benchmark::State& state) {
    auto store = SettingsStore::OpenInMemory();
    Board board(*store);
    std::vector<std::vector<std::vector<Vec2i>>> rounds = {FullSlots(0), FullSlots(1)};
    size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.controller->saveSlots = rounds[round];
        round ^= 1;
        state.ResumeTiming();
        board.controller->SerializeSaveSlots();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1936);
}
BENCHMARK(BM_BoardSerializeOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_RawUpsert16FullSlots(benchmark::State& state) {
    TempFolder folder("save-slots-bench");
    RawStore raw(folder.path / "raw.sqlite3");
    std::vector<std::string> keys[2];
    std::vector<int> values[2];
    SlotKeys(0, keys[0], values[0]);
    SlotKeys(1, keys[1], values[1]);
    raw.UpsertAll(keys[0], [&v = values[0]](std::size_t i) { return v[i]; });
    size_t round = 1;
    for (auto _ : state) {
        raw.UpsertAll(keys[round], [&v = values[round]](std::size_t i) { return v[i]; });
        round ^= 1;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1936);
}
BENCHMARK(BM_RawUpsert16FullSlots)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

} // namespace

BENCHMARK_MAIN();
