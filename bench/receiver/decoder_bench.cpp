// The decoder's cost per second of audio: ten seconds of a room with the app in it (theme, effects,
// music, talk) fed in 10 ms pieces, as a capture device delivers them. Live listening needs far
// less than one second of work per second of audio.

#include "receiver/level_signal_decoder.h"
#include "tools/channel/channel.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DecodeTenSecondsOfARoom(benchmark::State& state) {
    static const Channel::AppSounds sounds = Channel::LoadAppSounds(ORVALE_ASSET_DIR);
    static const std::vector<float> room = Channel::NonSignalMix(sounds, 10, 7);
    for (auto _ : state) {
        Receiver::LevelSignalDecoder decoder;
        size_t heard = 0;
        for (size_t at = 0; at + 480 <= room.size(); at += 480)
            heard += decoder.Push(std::span<const float>(room.data() + at, 480)).size();
        benchmark::DoNotOptimize(heard);
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeTenSecondsOfARoom)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
