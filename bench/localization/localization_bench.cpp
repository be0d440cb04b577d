// The localization table against a CSV reader made for speed (fast-cpp-csv-parser, "fccp"), over
// one generated table of 5,000 keys × 6 languages (about 1 MB) held in memory:
//
//   ByteReader.ReadCSV over all records   vs  fccp whole: reader set-up + header + every row  (target ≥ 1.0×)
//                                         vs  fccp's row parsing alone (set-up and header untimed)
//   Localization.LoadCSV into the table   vs  fccp whole                                     (target ≥ 0.5×)
//   Localization.Get of an existing key                                                     (target ≤ 50 ns)
//
// What fccp is: a header-only reader that keeps its input in a buffer of its own and reads ahead on
// a helper thread while the rows are parsed. Its "whole" figure is what a caller pays for one
// table: making the reader, the header, every row and the reader's end (the helper thread's work
// included); its "rows" figure is the row parsing alone, and BM_Fccp_SetUpOnly the difference.
// NOTE: every CSV figure is process CPU time (or wall time on one pinned core), never the default
// CPU time of the benchmark's thread alone, which would leave out the helper thread's share.
//
// The table has quoted cells with commas, doubled quotes and line breaks. fccp reads a record per
// physical line, so in the shared table a line break inside a quoted cell is written as a
// backslash-n (which our reader turns into a line feed, work fccp does not do); the *_RawLineBreaks
// figures read the same table with real line breaks inside the quotes, which only our reader accepts.
// Each side checks it read every record, so the two did the same job.
//
// Compare pairs from one run, pinned: taskset -c N localization_bench --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true (scripts/bench does this and prints the medians).

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "localization/byte_reader.h"
#include "localization/localization.h"

#include <benchmark/benchmark.h>
// The peer's header copies its file name with strncpy, which GCC flags; it is not our code.
#pragma GCC diagnostic push
#if !defined(__clang__) // clang has no such warning, and would warn of the unknown name
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#endif
#include <libfccp/csv.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Orvale::Utilities::AsBytes;
using Orvale::Utilities::ByteReader;
using Orvale::Utilities::Localization;

constexpr int kKeys = 5000;
constexpr const char* kLanguages[] = {"IT", "English", "French", "German", "Spanish", "Arabic"};

const std::vector<std::vector<std::string>> kWords = {
    {"ciao", "gioco", "livello", "forma", "pezzo", "città", "perché", "più", "disegno", "suono"},
    {"hello", "game", "level", "shape", "piece", "send", "drawing", "sound", "robot", "signal"},
    {"bonjour", "jeu", "niveau", "forme", "pièce", "envoyer", "dessin", "réglé", "très", "où"},
    {"hallo", "Spiel", "Ebene", "Form", "Stück", "senden", "Zeichnung", "Größe", "für", "schön"},
    {"hola", "juego", "nivel", "forma", "pieza", "enviar", "dibujo", "sonido", "señal", "más"},
    {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9",
     "\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89", "\xD8\xB4\xD9\x83\xD9\x84",
     "\xD9\x82\xD8\xB7\xD8\xB9\xD8\xA9", "\xD8\xA5\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84",
     "\xD8\xB1\xD8\xB3\xD9\x85", "\xD8\xB5\xD9\x88\xD8\xAA", "\xD8\xA5\xD8\xB4\xD8\xA7\xD8\xB1\xD8\xA9",
     "\xD8\xB1\xD9\x88\xD8\xA8\xD9\x88\xD8\xAA"},
};

// The table, the same for every run; `lineBreak` is what stands for a line break inside quotes.
std::string MakeTable(std::string_view lineBreak) {
    std::mt19937 random(20240613);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string table = "KEY";
    for (const char* language : kLanguages)
        table += std::string(",") + language;
    table += '\n';
    for (int k = 0; k < kKeys; ++k) {
        table += "SCREEN_" + std::to_string(k % 37) + "_TEXT_" + std::to_string(k);
        for (std::size_t l = 0; l < std::size(kLanguages); ++l) {
            std::string text;
            const int words = 2 + pick(5);
            for (int w = 0; w < words; ++w)
                text += (w ? " " : "") + kWords[l][static_cast<std::size_t>(pick(10))];
            const int kind = pick(10);
            table += ',';
            if (kind == 0) { // a comma inside quotes
                table += "\"" + text + ", " + kWords[l][0] + "\"";
            } else if (kind == 1) { // doubled quotes
                table += "\"" + kWords[l][1] + " \"\"" + text + "\"\"\"";
            } else if (kind == 2) { // a line break inside quotes
                table += "\"" + text;
                table += lineBreak;
                table += kWords[l][2] + std::string("\"");
            } else if (kind == 3) { // a placeholder and the comma mark
                table += text + " {0}{c}";
            } else {
                table += text;
            }
        }
        table += '\n';
    }
    return table;
}

const std::string& Table() {
    static const std::string table = MakeTable("\\n");
    return table;
}
const std::string& TableWithRawLineBreaks() {
    static const std::string table = MakeTable("\n");
    return table;
}

// Fails the benchmark unless one read saw every key's row, so no side is faster by reading less.
void CheckRows(benchmark::State& state, std::size_t rows, std::size_t iterations) {
    if (iterations != 0 && rows != iterations * kKeys)
        state.SkipWithError("the reader did not read every row of the table");
    state.counters["rows"] = static_cast<double>(kKeys);
}

template <const std::string& (*MakeBytes)()>
void ReadWithByteReader(benchmark::State& state) {
    const std::string& table = MakeBytes();
    std::size_t rows = 0, iterations = 0;
    for (auto _ : state) {
        ByteReader reader(AsBytes(table));
        std::size_t cells = 0;
        while (const std::vector<std::string>* record = reader.ReadCSV()) {
            cells += record->size();
            ++rows;
        }
        --rows; // the header
        ++iterations;
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    CheckRows(state, rows, iterations);
    state.counters["tableBytes"] = static_cast<double>(table.size());
}

void BM_ByteReader_ReadCSV(benchmark::State& state) {
    ReadWithByteReader<Table>(state);
}
BENCHMARK(BM_ByteReader_ReadCSV)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ByteReader_ReadCSV_RawLineBreaks(benchmark::State& state) {
    ReadWithByteReader<TableWithRawLineBreaks>(state);
}
BENCHMARK(BM_ByteReader_ReadCSV_RawLineBreaks)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

using FccpReader = io::CSVReader<7, io::trim_chars<>, io::double_quote_escape<',', '"'>>;

// A reader over the shared table with its header read.
std::unique_ptr<FccpReader> OpenFccp(const std::string& table) {
    auto in = std::make_unique<FccpReader>("table", table.data(), table.data() + table.size());
    in->read_header(io::ignore_no_column, "KEY", "IT", "English", "French", "German", "Spanish", "Arabic");
    return in;
}

// fccp whole, at its fastest: cells as pointers into its own buffer, unescaped in place.
void BM_Fccp_ReadRow(benchmark::State& state) {
    const std::string& table = Table();
    std::size_t rows = 0, iterations = 0, bytes = 0;
    for (auto _ : state) {
        auto in = OpenFccp(table);
        char *key = nullptr, *it = nullptr, *en = nullptr, *fr = nullptr, *de = nullptr, *es = nullptr,
             *ar = nullptr;
        while (in->read_row(key, it, en, fr, de, es, ar)) {
            bytes += static_cast<std::size_t>(*key + *ar);
            ++rows;
        }
        ++iterations;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    CheckRows(state, rows, iterations);
}
BENCHMARK(BM_Fccp_ReadRow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// fccp's row parsing alone: the reader is made, its header read and the reader ended untimed.
void BM_Fccp_ReadRow_RowsOnly(benchmark::State& state) {
    const std::string& table = Table();
    std::size_t rows = 0, iterations = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto in = OpenFccp(table);
        state.ResumeTiming();
        char *key = nullptr, *it = nullptr, *en = nullptr, *fr = nullptr, *de = nullptr, *es = nullptr,
             *ar = nullptr;
        while (in->read_row(key, it, en, fr, de, es, ar)) {
            bytes += static_cast<std::size_t>(*key + *ar);
            ++rows;
        }
        ++iterations;
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        in.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    CheckRows(state, rows, iterations);
}
BENCHMARK(BM_Fccp_ReadRow_RowsOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// fccp whole, with the cells copied into strings, as ReadCSV gives them.
void BM_Fccp_ReadRow_Strings(benchmark::State& state) {
    const std::string& table = Table();
    std::string key, it, en, fr, de, es, ar;
    std::size_t rows = 0, iterations = 0, bytes = 0;
    for (auto _ : state) {
        auto in = OpenFccp(table);
        while (in->read_row(key, it, en, fr, de, es, ar)) {
            bytes += key.size() + ar.size();
            ++rows;
        }
        ++iterations;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    CheckRows(state, rows, iterations);
}
BENCHMARK(BM_Fccp_ReadRow_Strings)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The reader's set-up and end alone, with no row read: what the whole figure has beyond the rows.
void BM_Fccp_SetUpOnly(benchmark::State& state) {
    const std::string& table = Table();
    for (auto _ : state) {
        auto in = OpenFccp(table);
        benchmark::DoNotOptimize(in.get());
    }
}
BENCHMARK(BM_Fccp_SetUpOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

struct QuietStore {
    QuietStore() {
        Engine::Log::SetEchoToStderr(false);
        store = Engine::SettingsStore::OpenInMemory();
        Engine::SettingsStore::SetCurrent(store.get());
    }
    ~QuietStore() { Engine::SettingsStore::SetCurrent(nullptr); }
    std::unique_ptr<Engine::SettingsStore> store;
};

// A load at start-up, into an empty table: the table of the last iteration is freed untimed.
template <const std::string& (*MakeBytes)()>
void LoadTable(benchmark::State& state) {
    QuietStore quiet;
    const std::string& table = MakeBytes();
    for (auto _ : state) {
        state.PauseTiming();
        Localization::Reset();
        Localization::dictionary(std::nullopt);
        state.ResumeTiming();
        const bool loaded = Localization::LoadCSV(AsBytes(table), false);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    state.counters["keys"] = static_cast<double>(Localization::dictionary().size());
    Engine::Log::ClearCapture();
}
void BM_Localization_LoadCSV(benchmark::State& state) {
    LoadTable<Table>(state);
}
BENCHMARK(BM_Localization_LoadCSV)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_Localization_LoadCSV_RawLineBreaks(benchmark::State& state) {
    LoadTable<TableWithRawLineBreaks>(state);
}
BENCHMARK(BM_Localization_LoadCSV_RawLineBreaks)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A fresh load over a loaded table, which it frees first (a second LoadCSV without merge).
void BM_Localization_LoadCSV_Replacing(benchmark::State& state) {
    QuietStore quiet;
    const std::string& table = Table();
    Localization::LoadCSV(AsBytes(table), false);
    for (auto _ : state) {
        const bool loaded = Localization::LoadCSV(AsBytes(table), false);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.size()));
    Engine::Log::ClearCapture();
}
BENCHMARK(BM_Localization_LoadCSV_Replacing)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One key whose text is plain, one whose text holds "{c}" (replaced on every lookup), and every
// key in turn (a table too large for the fastest caches).
enum GetCase { kPlainKey, kKeyWithComma, kEveryKey };

void BM_Localization_Get(benchmark::State& state) {
    QuietStore quiet;
    Localization::LoadCSV(AsBytes(Table()), false);
    Localization::language("French");
    const std::size_t french = 2;
    std::vector<std::string> keys;
    for (const auto& [key, texts] : Localization::dictionary()) {
        const bool comma = texts[french]->find("{c}") != std::string::npos;
        if (state.range(0) == kEveryKey || (state.range(0) == kKeyWithComma) == comma)
            keys.push_back(key);
        if (state.range(0) != kEveryKey && !keys.empty())
            break;
    }
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> text = Localization::Get(keys[i]);
        benchmark::DoNotOptimize(text);
        bytes += text->size();
        if (++i == keys.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["textBytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Localization_Get)->Arg(kPlainKey)->Arg(kKeyWithComma)->Arg(kEveryKey);

} // namespace

BENCHMARK_MAIN();
