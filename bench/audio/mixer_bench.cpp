// Mixing one 512-frame block (48 kHz stereo float) of 32 playing voices, three ways on the same
// voices (each voice a clip of its own, 1 s long so the 32 clips do not all sit in cache, starting at
// a different place, looping, at volume 100/128):
//
// Mixer: Engine::Mixer::Mix with 32 registered voices; the timing includes everything Mix does per
//   block (clearing the output, draining the command ring, collecting voices, the voice limit check,
//   publishing positions).
// Plain loop (the ceiling): the output cleared, then for each voice out[i] += sample[i] × volume over
//   its samples, its position advanced and wrapped: the adds the mixer does, with nothing around them.
// SDL loop: the output cleared, then SDL_MixAudioFormat once per voice over that voice's float
//   samples, positions advanced and wrapped the same way. The clips are copied into the byte buffers
//   SDL's call takes before timing starts. NOTE: SDL's call also clips every sum to [-1, 1], which
//   neither the mixer nor the plain loop does, so it is a familiar figure, not the ceiling.
// With 64 voices over the limit of 32, the mixer chooses the 32 most important every block and only
// advances the others; the plain loop's 64 does the same adds for 32 and advances the other 32.

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/audio/voice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int blockFrames = 512;
constexpr int clipFrames = 48000;
constexpr int sdlVolume = 100;

std::vector<float> Tone(int voice) {
    std::vector<float> pcm(static_cast<size_t>(clipFrames) * 2);
    for (int f = 0; f < clipFrames; ++f) {
        const float v = 0.1f * std::sin(0.01f * static_cast<float>((voice + 1) * f));
        pcm[f * 2] = v;
        pcm[f * 2 + 1] = -v;
    }
    return pcm;
}

void Report(benchmark::State& state) {
    // The target: mixing a block takes at most 1 % of the time the block plays.
    state.SetLabel("block plays 10667 us; budget 107 us");
}

void BM_Mixer(benchmark::State& state) {
    const int voiceCount = static_cast<int>(state.range(0));
    Engine::Mixer mixer;
    std::vector<std::unique_ptr<Engine::Voice>> voices;
    std::vector<float> out(blockFrames * 2);
    std::vector<float> warmUp(2048 * 2);
    for (int i = 0; i < voiceCount; ++i) {
        auto voice = std::make_unique<Engine::Voice>(mixer);
        voice->SetClip(Engine::AudioClip::FromPcm(Tone(i), "tone"));
        voice->SetVolume(static_cast<float>(sdlVolume) / SDL_MIX_MAXVOLUME);
        voice->SetLoop(true);
        voice->SetPriority(i % 4);
        voice->Play();
        voices.push_back(std::move(voice));
        mixer.Mix(warmUp.data(), 997 + i); // stagger the positions
    }
    for (auto _ : state) {
        mixer.Mix(out.data(), blockFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_SdlMixAudioFormat(benchmark::State& state) {
    const int voiceCount = static_cast<int>(state.range(0));
    struct SdlVoice {
        std::vector<Uint8> bytes;
        int position = 0;
    };
    std::vector<SdlVoice> voices(static_cast<size_t>(voiceCount));
    for (int i = 0; i < voiceCount; ++i) {
        const auto pcm = Tone(i);
        voices[i].bytes.resize(pcm.size() * sizeof(float));
        std::memcpy(voices[i].bytes.data(), pcm.data(), voices[i].bytes.size());
        voices[i].position = (997 * (i + 1)) % clipFrames;
    }
    std::vector<float> out(blockFrames * 2);
    constexpr int frameBytes = 2 * sizeof(float);
    for (auto _ : state) {
        std::memset(out.data(), 0, out.size() * sizeof(float));
        auto* dst = reinterpret_cast<Uint8*>(out.data());
        for (auto& v : voices) {
            int done = 0;
            while (done < blockFrames) {
                const int n = std::min(blockFrames - done, clipFrames - v.position);
                SDL_MixAudioFormat(dst + done * frameBytes, v.bytes.data() + v.position * frameBytes,
                                   AUDIO_F32SYS, static_cast<Uint32>(n * frameBytes), sdlVolume);
                done += n;
                v.position = (v.position + n) % clipFrames;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The ceiling: the mixer's adds over plain arrays. Voices past the limit only advance.
void BM_PlainLoopCeiling(benchmark::State& state) {
    const int voiceCount = static_cast<int>(state.range(0));
    constexpr int audibleLimit = 32;
    struct PlainVoice {
        std::vector<float> pcm;
        int position = 0;
    };
    std::vector<PlainVoice> voices(static_cast<size_t>(voiceCount));
    for (int i = 0; i < voiceCount; ++i) {
        voices[i].pcm = Tone(i);
        voices[i].position = (997 * (i + 1)) % clipFrames;
    }
    const float volume = static_cast<float>(sdlVolume) / SDL_MIX_MAXVOLUME;
    std::vector<float> out(blockFrames * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voiceCount; ++v) {
            PlainVoice& voice = voices[v];
            float* dst = out.data();
            int remaining = blockFrames;
            while (remaining > 0) {
                const int n = std::min(remaining, clipFrames - voice.position);
                if (v < audibleLimit) {
                    const float* src = voice.pcm.data() + voice.position * 2;
                    for (int i = 0; i < n * 2; ++i)
                        dst[i] += src[i] * volume;
                }
                dst += n * 2;
                remaining -= n;
                voice.position = (voice.position + n) % clipFrames;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

} // namespace

BENCHMARK(BM_Mixer)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopCeiling)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlMixAudioFormat)->Arg(32)->Unit(benchmark::kMicrosecond);
// 64 voices over the limit of 32: the selection of the 32 most important runs every block.
BENCHMARK(BM_Mixer)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopCeiling)->Arg(64)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
