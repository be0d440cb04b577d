// The utility library's two measured paths:
//
//   NaturalSortComparer sorting 10,000 file-like names  vs  std::sort with ICU's collator (the same
//   names, the same run; the peer sees no numbers, so it is the floor for any collating sort)
//   DiscreteBestFit fitting a long text, in each of the six languages (one fit per iteration,
//   inside one headless frame; BM_EmptyFrame is that frame without a fit)
//
// Compare pairs from one run: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true,
// pinned to one core (taskset -c N).

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_rect.h"
#include "utilities/discrete_best_fit.h"
#include "utilities/natural_sort_comparer.h"

#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// File-like names: a few stems, numbers of 1 to 5 digits, some with a second number and a space.
const std::vector<std::string>& Names() {
    // The list is built on the first call and kept for the run. The generator has a fixed seed and
    // its raw output is reduced with %, so both sorts get the same names in the same order on any
    // platform.
    static const std::vector<std::string> names = [] {
        const char* stems[] = {"photo", "Photo", "scan", "level", "drawing", "IMG_", "track ", "report-"};
        const char* ends[] = {".png", ".jpg", " (copy).png", "b.txt", ""};
        std::mt19937 random(42);
        std::vector<std::string> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            std::string name = stems[random() % 8];
            // A name whose index divides by 3 draws its number below 100000, the others below
            // 1000, and no number is padded with zeros. That mixes digit runs of different
            // lengths, the case where natural order and plain text order differ.
            name += std::to_string(random() % (i % 3 == 0 ? 100000 : 1000));
            // Index 8 adds a second number (8 % 4 is 0) and index 9 does not. The shape is then a
            // stem, a number, "-" with 0 to 19, and an ending that may be empty.
            if (i % 4 == 0)
                name += "-" + std::to_string(random() % 20);
            name += ends[random() % 5];
            out.push_back(std::move(name));
        }
        return out;
    }();
    return names;
}

void SetLocale() {
    // The last argument 1 replaces a value inherited from the shell, so the sort rows do not
    // depend on where they are started.
    setenv("LC_ALL", "en_US.UTF-8", 1);
}

void BM_NaturalSortComparer_10k(benchmark::State& state) {
    SetLocale();
    for (auto _ : state) {
        // std::sort works in place, so each iteration needs its own unsorted copy; sorting the
        // same vector again would time already ordered input. The ICU row pays for the same copy.
        std::vector<std::string> names = Names();
        Orvale::Utilities::NaturalSortComparer<std::string> comparer(true);
        std::sort(names.begin(), names.end(), comparer);
        benchmark::DoNotOptimize(names.data());
    }
    // The 10000 here must follow the size of the list that Names() builds, or the items per second
    // come out wrong.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_NaturalSortComparer_10k)->Unit(benchmark::kMillisecond);

void BM_IcuCollatorSort_10k(benchmark::State& state) {
    SetLocale();
    UErrorCode status = U_ZERO_ERROR;
    // The collator is opened once, outside the loop, so the timed part holds the copy and the sort
    // but not the loading of collation data.
    UCollator* collator = ucol_open("en_US", &status);
    // U_FAILURE is false for ICU's warnings, such as a fallback to a parent locale, so those still
    // run the benchmark. On a real failure there is no collator to close.
    if (U_FAILURE(status)) {
        state.SkipWithError("no collator");
        return;
    }
    for (auto _ : state) {
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end(), [collator](const std::string& a, const std::string& b) {
            // ICU functions return at once when handed a status that already holds an error, so
            // each comparison starts with a fresh one.
            UErrorCode s = U_ZERO_ERROR;
            // Only UCOL_LESS counts as true. Equal names give false both ways round, as the strict
            // ordering of std::sort demands.
            return ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                    static_cast<int32_t>(b.size()), &s) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(names.data());
    }
    ucol_close(collator);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_IcuCollatorSort_10k)->Unit(benchmark::kMillisecond);

// --- DiscreteBestFit -----------------------------------------------------------------------------

const char* const kTexts[] = {
    // IT
    "Trascina i pezzi colorati nelle sagome della figura e girali finché non combaciano: quando "
    "l'ultimo pezzo scatta al suo posto, la figura è completa e puoi inviarla al tuo amico robot.",
    // EN
    "Drag the coloured pieces into the outline of the shape and turn them until they match: when "
    "the last piece snaps into place, the shape is complete and you can send it to your robot friend.",
    // FR
    "Fais glisser les pièces colorées dans le contour de la forme et tourne-les jusqu'à ce qu'elles "
    "correspondent : quand la dernière pièce s'emboîte, la forme est finie et tu peux l'envoyer.",
    // DE
    "Ziehe die bunten Teile in den Umriss der Figur und drehe sie, bis sie passen: Wenn das letzte "
    "Teil einrastet, ist die Figur fertig und du kannst sie deinem Roboterfreund schicken.",
    // ES
    "Arrastra las piezas de colores al contorno de la figura y gíralas hasta que encajen: cuando la "
    "última pieza encaje en su sitio, la figura estará completa y podrás enviarla a tu amigo robot.",
    // AR
    "اسحب القطع الملونة إلى حدود الشكل وأدرها حتى تتطابق: عندما تستقر القطعة الأخيرة في مكانها، "
    "يكتمل الشكل ويمكنك إرساله إلى صديقك الروبوت.",
};
// Parallel to kTexts: the benchmark argument indexes both arrays. Another language needs an entry
// in each and a wider DenseRange.
const char* const kLanguageNames[] = {"IT", "EN", "FR", "DE", "ES", "AR"};

// A headless scene with one label in a 520 × 220 rectangle. The platform is declared before the
// runtime, so it is built first and destroyed last; label and fit are plain pointers to components
// created in that runtime.
struct FitScene {
    FitScene() {
        Engine::Log::SetEchoToStderr(false);
        Engine::Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Runtime::SetCurrent(runtime.get());
        runtime->CreateScene("Bench");
        platform.display.SetResolution({1280, 800});
        Engine::FontRegistry::Shared().LoadSystemFonts();
        Engine::SceneObject* c = Engine::SceneObject::Create("Canvas");
        c->AddComponent<Engine::UIRect>();
        c->AddComponent<Engine::Canvas>();
        Engine::SceneObject* o = Engine::SceneObject::Create("Popup text");
        o->transform.SetParent(&c->transform, false);
        auto* rect = o->AddComponent<Engine::UIRect>();
        rect->SetSizeDelta({520, 220});
        // The object stays inactive while its components are added and the fit gets its range and
        // step, so it is activated with its settings complete.
        o->SetActive(false);
        label = o->AddComponent<Engine::TextLabel>();
        fit = o->AddComponent<Orvale::Utilities::UI::DiscreteBestFit>();
        fit->range = {18, 48};
        fit->step = 2;
        o->SetActive(true);
    }
    Engine::TestPlatform platform;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::TextLabel* label = nullptr;
    Orvale::Utilities::UI::DiscreteBestFit* fit = nullptr;
};

// Built on first use and shared by the fit and the empty-frame benchmarks, so both run frames of
// the same scene.
FitScene& Scene() {
    static FitScene scene;
    return scene;
}

void BM_DiscreteBestFit(benchmark::State& state) {
    FitScene& s = Scene();
    const std::string text = kTexts[state.range(0)];
    int fits = 0;
    for (auto _ : state) {
        // A text that differs from the last fit's: each frame runs one fit.
        s.label->SetText((fits++ % 2) ? text : text + " ");
        s.runtime->Frame(1.0 / 60.0);
    }
    // Read after the loop, so the size and the number of sizes tried describe the last fit, not a
    // mean.
    state.SetLabel(std::string(kLanguageNames[state.range(0)]) + ", size " + std::to_string(s.label->fontSize()) +
                   ", " + std::to_string(s.fit->LastTriedSizes().size()) + " sizes tried");
}
BENCHMARK(BM_DiscreteBestFit)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    // The label's text is left alone here; subtracting this row from a fit row leaves roughly the
    // cost of setting the text and fitting it.
    FitScene& s = Scene();
    for (auto _ : state)
        s.runtime->Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
