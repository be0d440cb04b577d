// Per-frame dispatch and routine resumption, each beside the ceilings it is compared with.

#include "engine/core/component.h"
#include "engine/core/runtime.h"

#include "bench/core/virtual_ticker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Engine;

namespace {

// The trivial per-frame work every variant does: bump a counter.
class Ticker : public Component {
public:
    int ticks = 0;

protected:
    void EveryFrame() override { ++ticks; }
};

// The same counter with no base class; the flag gives the plain loop a test per item.
struct PlainTicker {
    int ticks = 0;
    bool enabled = true;
};

// Makes a new runtime current for one benchmark and puts the earlier one back at the end, so the
// scenes and objects of one run never mix with another's.
struct FreshRuntime {
    FreshRuntime() {
        previous = Runtime::CurrentOrNull();
        // Cleared first, so the new runtime is constructed while none is current.
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
    }
    ~FreshRuntime() {
        // Destroyed while it is still the current runtime, so teardown code that asks for the
        // current one does not get the earlier runtime.
        runtime.reset();
        Runtime::SetCurrent(previous);
    }
    std::unique_ptr<Runtime> runtime;
    // Not owned, and may be null when no runtime was current.
    Runtime* previous;
};

void BM_FrameDispatch(benchmark::State& state) {
    FreshRuntime fresh;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        SceneObject::Create("o")->AddComponent<Ticker>();
    fresh.runtime->Frame(1.0 / 60); // starts and list building happen once
    for (auto _ : state)
        fresh.runtime->Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
    // Rate and invert together give elapsed seconds divided by iterations × n: a 5 us frame over
    // 1,000 components comes out as 5e-9, printed as 5n.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The items sit side by side in one array and all stay enabled, so the branch goes the same way
// every time.
void BM_PlainLoopCeiling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<PlainTicker> items(n);
    for (auto _ : state) {
        for (auto& t : items)
            if (t.enabled)
                ++t.ticks;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLoopCeiling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Each ticker is its own heap allocation, so every call follows a pointer to the object before the
// virtual dispatch.
void BM_VirtualCallCeiling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<VirtualBase>> items;
    for (int i = 0; i < n; ++i)
        items.push_back(MakeVirtualTicker());
    for (auto _ : state) {
        for (auto& t : items)
            t->Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VirtualCallCeiling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

class Waiter : public Component {
public:
    // Never finishes: each resume loops straight back to the next wait, so the time measured is
    // the resumption and not work in the body.
    Routine Loop() {
        while (true)
            co_await NextFrame();
    }
};

void BM_RoutineResume(benchmark::State& state) {
    FreshRuntime fresh;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
        w->StartRoutine(w->Loop());
    }
    // One untimed frame, so first-frame work stays out of the figure.
    fresh.runtime->Frame(1.0 / 60);
    for (auto _ : state)
        fresh.runtime->Frame(1.0 / 60);
    // Counts one resume per waiter per frame, which holds because Loop waits exactly once each
    // time round.
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Tearing down a scene of many roots, each with one component: linear in the number of roots
// (one erase per root made 200,000 roots take about 39 s).
void BM_CloseSceneWithManyRoots(benchmark::State& state) {
    FreshRuntime fresh;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Closing uses the scene up, so each iteration builds a new one with the clock stopped;
        // only CloseScene is timed.
        state.PauseTiming();
        Scene* scene = fresh.runtime->CreateScene("Many");
        for (int i = 0; i < n; ++i)
            SceneObject::Create("o", scene)->AddComponent<Ticker>();
        state.ResumeTiming();
        fresh.runtime->CloseScene(scene);
    }
    state.SetComplexityN(n);
}
// Sizes 4,096, 16,384, 65,536 and 262,144; Complexity with no argument picks the best-fitting
// curve, so growth worse than linear shows in the report.
BENCHMARK(BM_CloseSceneWithManyRoots)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
