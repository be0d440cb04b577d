// Frame time against the number of turned pictures on screen.
//
// A 1280 × 800 frame: cleared, then N tangram pictures (the seven coloured pieces and their seven
// niches, taken in turn) drawn the way the scene renderer draws a turned UI image: the painter's
// origin moved to the picture's centre, turned by a different angle each (never a right angle), and
// the sprite drawn over its rectangle at the size a level shows it (64 pixels per unit of the
// picture's view box, 280 pixels for a large triangle). N = 0 is the cleared frame alone.
// Target: time grows at most linearly with N, ≤ 0.1 ms per picture ((t(112) − t(7)) / 105).
//
//   Pictures/Turned: every picture at rest, at the same angle and place each frame (niches, pieces
//     lying where they were left: the usual frame).
//   Pictures/Turning: every picture turned a little further each frame, as a twisted piece is (the
//     worst case: no frame can reuse anything of the last).
//   Pictures/Upright: the same N pictures unturned, for comparison.

#include "engine/core/log.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Engine;

struct Picture {
    std::shared_ptr<Sprite> sprite;
    float size = 0; // pixels on screen, square
};

const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = [] {
        Log::SetEchoToStderr(false);
        // file, view-box side
        const std::pair<const char*, float> files[] = {
            {"large_blue", 4.376f},       {"slot_large", 4.376f},
            {"large_red", 4.376f},        {"slot_large", 4.376f},
            {"medium_green", 3.141f},     {"slot_medium", 3.141f},
            {"small_purple", 2.268f},     {"slot_small", 2.268f},
            {"small_yellow", 2.268f},     {"slot_small", 2.268f},
            {"square_orange", 2.16f},     {"slot_square", 2.16f},
            {"parallelogram_teal", 3.322f}, {"slot_parallelogram", 3.322f},
        };
        std::vector<Picture> out;
        for (const auto& [name, side] : files) {
            const std::string path =
                std::string(ORVALE_ASSET_DIR) + "/sprites/tangram/pieces/" + name + ".svg";
            auto sprite = Sprite::FromSvgFile(path);
            if (!sprite) {
                std::fprintf(stderr, "cannot load %s\n", path.c_str());
                std::abort();
            }
            out.push_back({*sprite, side * 64.0f});
        }
        return out;
    }();
    return pictures;
}

// `frame` > 0 turns every picture by a further 0.7 degrees per frame.
void DrawFrame(RenderTexture& rt, int count, bool turned, int frame = 0) {
    const std::vector<Picture>& pictures = Pictures();
    Painter painter(rt);
    painter.Clear(ColorRGBA{0.93f, 0.95f, 0.98f, 1});
    for (int i = 0; i < count; ++i) {
        const Picture& p = pictures[static_cast<size_t>(i) % pictures.size()];
        // Spread over the screen on a 16 × 7 grid of centres; neighbours overlap as pieces do.
        const float x = 40 + static_cast<float>(i % 16) * 80, y = 60 + static_cast<float>((i / 16) % 7) * 113;
        painter.PushTransform();
        painter.Translate({x, y});
        if (turned)
            painter.Rotate(17.0f + static_cast<float>(i) * 29.0f + 0.7f * static_cast<float>(frame % 500));
        painter.DrawSprite(*p.sprite, {-p.size / 2, -p.size / 2, p.size, p.size});
        painter.PopTransform();
    }
}

void BM_Pictures_Turned(benchmark::State& state) {
    RenderTexture rt(1280, 800);
    const int count = static_cast<int>(state.range(0));
    DrawFrame(rt, count, true); // rasters and caches made before timing
    for (auto _ : state) {
        DrawFrame(rt, count, true);
        benchmark::ClobberMemory();
    }
    state.counters["pictures"] = count;
}

void BM_Pictures_Turning(benchmark::State& state) {
    RenderTexture rt(1280, 800);
    const int count = static_cast<int>(state.range(0));
    int frame = 1;
    DrawFrame(rt, count, true, frame);
    for (auto _ : state) {
        DrawFrame(rt, count, true, ++frame);
        benchmark::ClobberMemory();
    }
    state.counters["pictures"] = count;
}

void BM_Pictures_Upright(benchmark::State& state) {
    RenderTexture rt(1280, 800);
    const int count = static_cast<int>(state.range(0));
    DrawFrame(rt, count, false);
    for (auto _ : state) {
        DrawFrame(rt, count, false);
        benchmark::ClobberMemory();
    }
    state.counters["pictures"] = count;
}

BENCHMARK(BM_Pictures_Turned)->Arg(0)->Arg(7)->Arg(28)->Arg(112)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pictures_Turning)->Arg(0)->Arg(7)->Arg(28)->Arg(112)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pictures_Upright)->Arg(0)->Arg(7)->Arg(28)->Arg(112)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
