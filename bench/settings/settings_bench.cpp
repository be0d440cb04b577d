// The settings store against its ceilings: plain prepared SQLite statements on a file of the same
// layout, in the same journal mode (WAL, synchronous=NORMAL), in the temp folder.
//
//   Flush of 2,000 changed ints    vs  one transaction of 2,000 raw prepared upserts   (target ≤ 1.2×)
//   Flush of one changed int       vs  one raw autocommitted upsert                    (target ≤ 1.2×)
//   Open + first read, 2,000 keys  vs  1 ms, beside the same reads in plain SQLite
//
// The figures move with the machine's load; compare pairs from one run, for example with
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true (medians and minimums).

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"

#include "bench/support/settings_ceiling.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using BenchSupport::Least;
using BenchSupport::RawStore;
using BenchSupport::TempFolder;
using Engine::SettingsStore;

// 16 drawing slots × 125 keys: the count key and 62 moves of x and y.
const std::vector<std::string>& DrawingKeys() {
    static const std::vector<std::string> keys = [] {
        const std::string prefix = "DrawController.saveSlots\xCC\x8B";
        std::vector<std::string> all;
        for (int slot = 0; slot < 16; ++slot) {
            const std::string slotKey = prefix + "[" + std::to_string(slot) + "]";
            all.push_back(slotKey);
            for (int move = 0; move < 62; ++move) {
                all.push_back(slotKey + "[" + std::to_string(move) + "].x");
                all.push_back(slotKey + "[" + std::to_string(move) + "].y");
            }
        }
        return all;
    }();
    return keys;
}

void SetAll(SettingsStore& store, const std::vector<std::string>& keys, int base) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        store.SetInt(keys[i], base + int(i));
}

// The same values as SetAll, in one raw transaction.
void RawSetAll(RawStore& raw, const std::vector<std::string>& keys, int base) {
    raw.UpsertAll(keys, [base](std::size_t i) { return base + int(i); });
}

void BM_StoreSetAndFlush2000Keys(benchmark::State& state) {
    TempFolder folder("settings-bench");
    auto store = SettingsStore::Open(folder.path / "settings.sqlite3");
    const auto& keys = DrawingKeys();
    int base = 0;
    SetAll(*store, keys, base++);
    store->Flush();
    for (auto _ : state) {
        SetAll(*store, keys, base++);
        if (!store->Flush())
            state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(keys.size()));
}
BENCHMARK(BM_StoreSetAndFlush2000Keys)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_StoreFlushOnly2000Keys(benchmark::State& state) {
    TempFolder folder("settings-bench");
    auto store = SettingsStore::Open(folder.path / "settings.sqlite3");
    const auto& keys = DrawingKeys();
    int base = 0;
    SetAll(*store, keys, base++);
    store->Flush();
    for (auto _ : state) {
        state.PauseTiming();
        SetAll(*store, keys, base++);
        state.ResumeTiming();
        if (!store->Flush())
            state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(keys.size()));
}
BENCHMARK(BM_StoreFlushOnly2000Keys)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_RawUpsert2000KeysOneTransaction(benchmark::State& state) {
    TempFolder folder("settings-bench");
    RawStore raw(folder.path / "raw.sqlite3");
    const auto& keys = DrawingKeys();
    int base = 0;
    RawSetAll(raw, keys, base++);
    for (auto _ : state)
        RawSetAll(raw, keys, base++);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(keys.size()));
}
BENCHMARK(BM_RawUpsert2000KeysOneTransaction)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_StoreSetAndFlushOneKey(benchmark::State& state) {
    TempFolder folder("settings-bench");
    auto store = SettingsStore::Open(folder.path / "settings.sqlite3");
    const auto& keys = DrawingKeys();
    SetAll(*store, keys, 0);
    store->Flush();
    int value = 0;
    for (auto _ : state) {
        store->SetInt(keys[17], ++value);
        if (!store->Flush())
            state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreSetAndFlushOneKey)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_RawAutocommitUpsertOneKey(benchmark::State& state) {
    TempFolder folder("settings-bench");
    RawStore raw(folder.path / "raw.sqlite3");
    const auto& keys = DrawingKeys();
    RawSetAll(raw, keys, 0);
    int value = 0;
    for (auto _ : state)
        raw.Upsert(keys[17], ++value);
}
BENCHMARK(BM_RawAutocommitUpsertOneKey)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_StoreOpenAndFirstRead2000Keys(benchmark::State& state) {
    TempFolder folder("settings-bench");
    const fs::path file = folder.path / "settings.sqlite3";
    const auto& keys = DrawingKeys();
    {
        auto store = SettingsStore::Open(file);
        SetAll(*store, keys, 0);
    }
    for (auto _ : state) {
        auto store = SettingsStore::Open(file);
        benchmark::DoNotOptimize(store->GetInt(keys[1000], -1));
        state.PauseTiming();
        if (store->GetInt(keys[1000], -1) != 1000)
            state.SkipWithError("the first read missed");
        store.reset(); // closing is not part of the budget
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreOpenAndFirstRead2000Keys)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

// For scale: the same work in plain SQLite (open, quick check, step over every row), with no checks of
// the layout and nothing kept.
void BM_RawOpenCheckAndReadAll2000Keys(benchmark::State& state) {
    TempFolder folder("settings-bench");
    const fs::path file = folder.path / "raw.sqlite3";
    {
        RawStore raw(file);
        RawSetAll(raw, DrawingKeys(), 0);
    }
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &s, nullptr);
        std::int64_t sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            sum += sqlite3_column_bytes(s, 0) + sqlite3_column_int(s, 2);
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(s);
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawOpenCheckAndReadAll2000Keys)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

} // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
