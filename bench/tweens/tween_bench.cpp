// One frame of 10,000 (and, to show the cost without the trip to memory, 1,000) running TweenPositions on
// 10,000 objects, through Runtime::Frame (the frame loop's dispatch included) with the default two-key curve;
// beside it the tweeny library stepping 10,000 tweens of three floats, and a plain loop over an array doing
// the same arithmetic as the tween's update step (the ceiling).

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/math/keyframe_curve.h"
#include "engine/math/vec.h"
#include "tweens/tween_position.h"

#include "bench/support/fresh_runtime.h"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

using BenchSupport::FreshRuntime;

void PerTween(benchmark::State& state, int tweens) {
    state.SetItemsProcessed(state.iterations() * tweens);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenPositionFrame(benchmark::State& state) {
    const int kTweens = static_cast<int>(state.range(0));
    FreshRuntime fresh;
    for (int i = 0; i < kTweens; ++i) {
        auto* t = SceneObject::Create("o")->AddComponent<Tweens::TweenPosition>();
        t->from = {0, 0, 0};
        t->to = {10.0f + i, 20, 30};
        t->duration = 1.0f + (i % 7) * 0.25f;
        t->style = Tweens::Tween::Style::Loop; // runs for as long as the benchmark does
    }
    fresh.runtime->Frame(kFrame); // creation, first-frame steps and list building happen once
    for (auto _ : state)
        fresh.runtime->Frame(kFrame);
    PerTween(state, kTweens);
}
BENCHMARK(BM_TweenPositionFrame)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TweenyStep(benchmark::State& state) {
    const int kTweens = static_cast<int>(state.range(0));
    std::vector<tweeny::tween<float, float, float>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i)
        // Durations in milliseconds, long enough that no tween reaches its end while measured.
        tweens.push_back(tweeny::from(0.0f, 0.0f, 0.0f)
                             .to(10.0f + i, 20.0f, 30.0f)
                             .during(1000000000u + static_cast<unsigned>(i % 7) * 250u));
    for (auto _ : state) {
        for (auto& t : tweens) {
            const auto& values = t.step(16u);
            benchmark::DoNotOptimize(&values);
        }
        benchmark::ClobberMemory();
    }
    PerTween(state, kTweens);
}
BENCHMARK(BM_TweenyStep)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The tween's arithmetic without the engine around it: advance and wrap the factor, the default
// curve, the lerp and the store.
struct PlainTween {
    Vec3 from, to, position;
    float factor = 0, amountPerDelta = 1;
};

void BM_PlainLoopCeiling(benchmark::State& state) {
    const int kTweens = static_cast<int>(state.range(0));
    std::vector<PlainTween> items(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        items[i].to = {10.0f + i, 20, 30};
        items[i].amountPerDelta = 1.0f / (1.0f + (i % 7) * 0.25f);
    }
    const KeyframeCurve curve{{0, 0, 0, 1}, {1, 1, 1, 0}};
    const float dt = static_cast<float>(kFrame);
    for (auto _ : state) {
        for (auto& t : items) {
            t.factor += dt * t.amountPerDelta;
            if (t.factor > 1)
                t.factor -= std::floor(t.factor);
            float f = curve.Evaluate(t.factor);
            t.position = t.from * (1 - f) + t.to * f;
        }
        benchmark::ClobberMemory();
    }
    PerTween(state, kTweens);
}
BENCHMARK(BM_PlainLoopCeiling)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
