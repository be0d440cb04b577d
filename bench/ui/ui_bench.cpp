// The scene renderer's own cost over the painter, on the UI demo scene (assets/scenes/UiDemo.json)
// at 1280 × 800, one core. (The painter against direct Cairo is another comparison, on another
// scene: the synthetic frame in bench/render.)
//   Renderer/FullFrame       every frame drawn from scratch: layout, draw list, painting
//   PaintCommands            the renderer's painting of a draw list built beforehand: the
//                            renderer's paint step alone
//   Painter/SamePicture      the same picture by direct painter calls, with every rectangle,
//                            sprite, text layout and polyline worked out beforehand
//   Renderer/UnchangedFrame  a frame in which nothing changed (the kept picture is reused)
//   Renderer/ShineMoving     a frame in which only the shine moved (its box is drawn again)
//   Renderer/ToggleFlips     a frame in which a toggle flipped
// FullFrame ÷ SamePicture is the renderer's whole overhead, PaintCommands ÷ SamePicture its paint
// step's. The peer's calls are taken once from the renderer's own draw list, so both draw the same
// thing (the counter differing_bytes says so).

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/internal/frame_builder.h"
#include "engine/ui/scene_renderer.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/ui_toggle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Engine;

namespace {

struct Demo {
    TestPlatform platform;
    std::unique_ptr<Runtime> runtime;

    Demo() {
        Log::SetEchoToStderr(false);
        platform.display.SetResolution({1280, 800});
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        FontRegistry::Shared().LoadSystemFonts();
        std::string error;
        auto scene =
            Data::LoadSceneFile(std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / "UiDemo.json", error);
        if (!scene) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
        runtime->Frame(1.0 / 60);
        runtime->Frame(1.0 / 60);
    }
};

Demo& TheDemo() {
    static Demo demo;
    return demo;
}

// One direct painter call of the peer, in painter pixels.
struct PeerOp {
    Detail::CommandKind kind;
    Rect dest;
    ColorRGBA color;
    std::shared_ptr<const Sprite> sprite;
    SpriteDrawOptions options;
    std::shared_ptr<const TextLayout> text;
    std::vector<std::vector<Vec2>> runs;
    StrokeStyle stroke;
    std::shared_ptr<const Texture> texture;
    Rect uv;
    bool clipped = false;
    Rect clip;
};

std::vector<PeerOp> PeerOps() {
    Detail::FrameView view;
    view.targetSize = view.screenSize = {1280, 800};
    std::vector<Detail::DrawCommand> commands;
    Detail::BuildFrame(view, commands);
    std::vector<PeerOp> ops;
    for (const auto& c : commands) {
        // The demo at its reference size places everything square to the screen, one unit a pixel.
        PeerOp op{c.kind,
                  {c.xf.tx + c.local.x, 800 - (c.xf.ty + c.local.y + c.local.height), c.local.width,
                   c.local.height},
                  c.color,
                  c.sprite,
                  c.spriteOptions,
                  c.text,
                  {},
                  c.stroke,
                  c.texture,
                  c.uv,
                  c.hasClip,
                  c.clip};
        op.options.tint = c.color;
        if (c.polyline)
            for (const auto& run : c.polyline->runs) {
                auto& out = op.runs.emplace_back();
                for (Vec2 p : run)
                    out.push_back({c.xf.tx + p.x, 800 - (c.xf.ty + p.y)});
            }
        ops.push_back(std::move(op));
    }
    return ops;
}

void PaintPeer(Painter& p, const std::vector<PeerOp>& ops) {
    p.Clear(ColorRGBA::FromBytes(0xFF, 0xF3, 0xE0));
    for (const PeerOp& op : ops) {
        if (op.clipped)
            p.PushClipRect(op.clip);
        switch (op.kind) {
        case Detail::CommandKind::FillRect:
            p.FillRect(op.dest, op.color);
            break;
        case Detail::CommandKind::Sprite:
            p.DrawSprite(*op.sprite, op.dest, op.options);
            break;
        case Detail::CommandKind::Text:
            p.DrawText(*op.text, op.dest.position(), op.color);
            break;
        case Detail::CommandKind::Polyline:
            for (const auto& run : op.runs)
                p.StrokePolyline(run, op.stroke, op.color);
            break;
        case Detail::CommandKind::Texture:
            p.DrawTexture(*op.texture, op.dest, op.color, op.uv);
            break;
        default:
            break;
        }
        if (op.clipped)
            p.PopClipRect();
    }
}

void BM_Renderer_FullFrame(benchmark::State& state) {
    TheDemo();
    SceneRenderer& r = SceneRenderer::Shared();
    r.SetAlwaysRedraw(true);
    for (auto _ : state) {
        const RenderTexture& f = r.RenderFrame();
        benchmark::DoNotOptimize(&f);
    }
    state.counters["commands"] = static_cast<double>(r.stats().commands);
    r.SetAlwaysRedraw(false);
}
BENCHMARK(BM_Renderer_FullFrame)->Unit(benchmark::kMillisecond);

void BM_Painter_SamePicture(benchmark::State& state) {
    TheDemo();
    const std::vector<PeerOp> ops = PeerOps();
    RenderTexture target(1280, 800);
    for (auto _ : state) {
        Painter p(target);
        PaintPeer(p, ops);
    }
    // Both paths draw the same picture.
    SceneRenderer& r = SceneRenderer::Shared();
    r.Invalidate();
    const auto ours = r.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    const auto theirs = target.ReadPixels(TextureFormat::RGBA32);
    size_t differing = 0;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        differing += std::abs(int(ours[i]) - int(theirs[i])) > 2;
    state.counters["differing_bytes"] = static_cast<double>(differing);
}
BENCHMARK(BM_Painter_SamePicture)->Unit(benchmark::kMillisecond);

void BM_PaintCommands(benchmark::State& state) {
    TheDemo();
    Detail::FrameView view;
    view.targetSize = view.screenSize = {1280, 800};
    std::vector<Detail::DrawCommand> commands;
    Detail::BuildFrame(view, commands);
    RenderTexture target(1280, 800);
    for (auto _ : state) {
        Painter p(target);
        p.Clear(ColorRGBA::FromBytes(0xFF, 0xF3, 0xE0));
        Detail::PaintCommands(p, commands, nullptr, 800);
    }
}
BENCHMARK(BM_PaintCommands)->Unit(benchmark::kMillisecond);

void BM_Renderer_UnchangedFrame(benchmark::State& state) {
    TheDemo();
    SceneRenderer& r = SceneRenderer::Shared();
    r.RenderFrame();
    for (auto _ : state) {
        const RenderTexture& f = r.RenderFrame();
        benchmark::DoNotOptimize(&f);
    }
}
BENCHMARK(BM_Renderer_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_Renderer_ShineMoving(benchmark::State& state) {
    Demo& demo = TheDemo();
    SceneRenderer& r = SceneRenderer::Shared();
    auto* shine = demo.runtime->FindObject("Picture")->GetComponent<ShineEffect>();
    float location = 0;
    for (auto _ : state) {
        location = location >= 1 ? 0 : location + 0.02f;
        shine->SetLocation(location);
        const RenderTexture& f = r.RenderFrame();
        benchmark::DoNotOptimize(&f);
    }
}
BENCHMARK(BM_Renderer_ShineMoving)->Unit(benchmark::kMicrosecond);

void BM_Renderer_ToggleFlips(benchmark::State& state) {
    Demo& demo = TheDemo();
    SceneRenderer& r = SceneRenderer::Shared();
    auto* toggle = demo.runtime->FindObject("MusicToggle")->GetComponent<UIToggle>();
    for (auto _ : state) {
        toggle->SetIsOn(!toggle->isOn());
        const RenderTexture& f = r.RenderFrame();
        benchmark::DoNotOptimize(&f);
    }
}
BENCHMARK(BM_Renderer_ToggleFlips)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
