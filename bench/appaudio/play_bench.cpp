// SoundEffectsManager::Play with a pool of eight voices. Target: at most 1 us per call.
//
// Each measured batch is eight Play calls on a pool of eight idle voices: every call walks the
// whole pool and takes the last idle voice, so the batch goes from eight idle voices to none, and
// the voices are stopped again (not timed) before the next one. The mixer's command ring is drained
// by a frame now and then (not timed), as the frame loop would. The timing is each batch's own
// (steady clock around the eight calls), so the stopping and the frames stay out of it.

#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Priority = SoundEffectsManager::Priority;

void Report(benchmark::State& state) {
    state.SetLabel("target: 1 us per Play");
}

void BM_PlayOnAPoolOfEight(benchmark::State& state) {
    Engine::Log::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::Runtime::SetCurrent(&runtime);
    Engine::Audio::InstallHeadless(runtime);
    auto clip = Engine::AudioClip::FromPcm(std::vector<float>(48000 * 2, 0.01f), "bench");
    SoundEffectsManager* manager = SoundEffectsManager::Instance();
    manager->cleanDeltaTime = 1e9f; // no cleaning while measuring
    constexpr int pool = 8;
    for (int i = 0; i < pool; ++i)
        manager->Play(clip, Priority::soundFX, 0);
    const Priority channels[] = {Priority::signal, Priority::mainTheme, Priority::note, Priority::soundFX};

    int64_t batches = 0;
    for (auto _ : state) {
        for (const auto& voice : manager->voices)
            voice->Stop();
        if (++batches % 16 == 0)
            runtime.Frame(1.0 / 60.0);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pool; ++i)
            manager->Play(clip, channels[i % 4], 0);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (manager->voices.size() != pool)
        state.SkipWithError("the pool grew: a voice was not reused");
    state.counters["per_play"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pool,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Report(state);
    Engine::Audio::Uninstall(runtime);
    Engine::Runtime::SetCurrent(nullptr);
}
BENCHMARK(BM_PlayOnAPoolOfEight)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
