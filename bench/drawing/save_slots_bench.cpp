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
using Engine::SettingsStore;
using Engine::Vec2i;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "save-slots-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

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

// The ceiling: the store's table, statement and pragmas, with nothing around them.
class RawStore {
public:
    explicit RawStore(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "CREATE TABLE IF NOT EXISTS settings (key BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL,"
            " value) WITHOUT ROWID;",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db,
                           "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) ON CONFLICT (key) DO "
                           "UPDATE SET type = excluded.type, value = excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
        sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_close_v2(db);
    }
    void UpsertAll(const std::vector<std::string>& keys, const std::vector<int>& values) {
        Run(begin);
        for (size_t i = 0; i < keys.size(); ++i) {
            sqlite3_bind_blob(upsert, 1, keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, 0);
            sqlite3_bind_int(upsert, 3, values[i]);
            Run(upsert);
        }
        Run(commit);
    }

private:
    static void Run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(s);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
};

double Least(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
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
    TempFolder folder;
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
    TempFolder folder;
    RawStore raw(folder.path / "raw.sqlite3");
    std::vector<std::string> keys[2];
    std::vector<int> values[2];
    SlotKeys(0, keys[0], values[0]);
    SlotKeys(1, keys[1], values[1]);
    raw.UpsertAll(keys[0], values[0]);
    size_t round = 1;
    for (auto _ : state) {
        raw.UpsertAll(keys[round], values[round]);
        round ^= 1;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1936);
}
BENCHMARK(BM_RawUpsert16FullSlots)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

} // namespace

BENCHMARK_MAIN();
