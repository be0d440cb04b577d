// Render module benchmarks: the painter and the JPEG encoder, each beside direct library calls.
// (The scene renderer's own cost over the painter is another comparison, on another scene: the
// UI demo scene in bench/ui.)
//
// JPEG export: a 1280 × 720 frame drawn by the painter (opaque, as a camera clears it) is encoded at
// quality 75, 4:2:0.
//   Ours/RenderTextureDirect: EncodeJpeg(renderTexture), which hands the opaque surface to the
//     encoder without a conversion: the same work as the peer, from 4-byte pixels instead of 3.
//   Ours/ReadBackThenEncode: a fresh RGB24 texture filled with Texture::ReadPixels from the active
//     render texture (premultiplied → straight conversion included), then EncodeJpeg(texture) — the
//     picture export's path. NOTE: more work than the peer (a read-back and a texture), so its ratio
//     to the peer is the export path's cost, not the encoder's; ReadBack_RGB24 is the difference.
//   TurboJpeg/Direct: tjCompress2 on the RGB bytes of the same frame, read back before timing starts,
//     with one handle and one output buffer kept across iterations (its fastest use).
// Target: ours ≥ 0.9 × the direct call's throughput and ≤ 3 ms.
//
// Painter against Cairo, on a synthetic frame: 1280 × 800, 40 rectangles (10 rounded), 20 text
// labels, 10 sprites (5 bitmaps, 5 SVG, 2 of them translucent) and a 60-point polyline.
//   Painter/Frame: through Engine::Painter, labels fetched from the layout cache each frame as a label
//     does.
//   Cairo/Frame: the same drawing by direct Cairo calls, with the glyph arrays, font faces and sprite
//     surfaces prepared before timing starts. The two pictures are compared once before timing (the
//     count of differing bytes goes to stderr).
// Target: painter ≤ 1.2 × the Cairo time.

#include "engine/core/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/internal/font_face.h"
#include "engine/render/internal/surfaces.h"
#include "engine/render/internal/vector_document.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"

#include "bench/support/turbojpeg_ceiling.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Engine;

constexpr double kPi = std::numbers::pi;

struct RectItem {
    Rect rect;
    ColorRGBA color;
    float radius;
};

struct LabelItem {
    std::string text;
    Rect rect;
    ColorRGBA color;
    TextSettings settings;
};

struct SpriteItem {
    std::shared_ptr<Sprite> sprite;
    Rect dest;
    float alpha;
};

// Everything one frame draws, built once.
struct Scene {
    int width, height;
    std::vector<RectItem> rects;
    std::vector<LabelItem> labels;
    std::vector<SpriteItem> sprites;
    std::vector<Vec2> polyline;
};

std::shared_ptr<Sprite> CheckerSprite(int i) {
    auto t = std::make_shared<Texture>(64, 64, TextureFormat::RGBA32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool on = ((x / 8) + (y / 8) + i) % 2 == 0;
            t->SetPixel(x, y, on ? ColorRGBA(1, 0.3f, 0.1f * i, 1) : ColorRGBA(0.1f, 0.5f, 1, 0.6f));
        }
    }
    return Sprite::Create(t);
}

std::shared_ptr<Sprite> PieceSprite(int i) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                            "<polygon points='0,100 100,100 50," +
                            std::to_string(10 * i) +
                            "' fill='#ffb000' stroke='#803000' stroke-width='4'/>"
                            "<circle cx='50' cy='60' r='18' fill='#20a0e0'/></svg>";
    auto sprite = Sprite::FromSvg(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
    if (!sprite) {
        std::fprintf(stderr, "%s\n", sprite.error().c_str());
        std::abort();
    }
    return *sprite;
}

Scene MakeScene(int width, int height) {
    Scene s{width, height, {}, {}, {}, {}};
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>((i * 97) % (width - 160));
        const float y = static_cast<float>((i * 61) % (height - 100));
        s.rects.push_back({{x, y, 80.0f + (i % 5) * 16, 40.0f + (i % 3) * 20},
                           ColorRGBA(0.2f + 0.02f * i, 0.8f - 0.015f * i, 0.5f, i % 4 == 0 ? 0.7f : 1.0f),
                           i % 4 == 1 ? 12.0f : 0.0f});
    }
    const char* words[] = {"Level", "Tangram", "Play", "Draw", "Send", "Back", "Save slot", "Export picture"};
    auto font = FontRegistry::Shared().DefaultFont();
    for (int i = 0; i < 20; ++i) {
        LabelItem l;
        l.text = std::string(words[i % 8]) + " " + std::to_string(i + 1);
        if (i % 5 == 0) {
            l.text = "<color=#D02060FF>" + l.text + "</color> ready";
        }
        l.rect = {static_cast<float>(40 + (i % 4) * 300), static_cast<float>(30 + (i / 4) * 150), 260, 60};
        l.color = ColorRGBA(0.05f, 0.05f, 0.1f, 1);
        l.settings.font = font;
        l.settings.fontSize = 20.0f + static_cast<float>(i % 3) * 6;
        l.settings.alignment = static_cast<TextAnchor>(i % 9);
        s.labels.push_back(std::move(l));
    }
    for (int i = 0; i < 10; ++i) {
        SpriteItem item;
        item.sprite = i < 5 ? CheckerSprite(i) : PieceSprite(i);
        item.dest = {static_cast<float>(60 + i * 115), static_cast<float>(height - 180),
                     i < 5 ? 96.0f : 100.0f, i < 5 ? 96.0f : 100.0f};
        item.alpha = i % 4 == 3 ? 0.8f : 1.0f;
        s.sprites.push_back(item);
    }
    for (int i = 0; i < 60; ++i) {
        s.polyline.push_back({40.0f + i * 20.0f, 400.0f + 80.0f * std::sin(i * 0.4f)});
    }
    return s;
}

void DrawWithPainter(const Scene& s, RenderTexture& rt) {
    Painter p(rt);
    p.Clear(ColorRGBA(0.98f, 0.96f, 0.9f, 1));
    for (const RectItem& r : s.rects) {
        if (r.radius > 0) {
            p.FillRoundedRect(r.rect, r.radius, r.color);
        } else {
            p.FillRect(r.rect, r.color);
        }
    }
    for (const SpriteItem& sp : s.sprites) {
        p.DrawSprite(*sp.sprite, sp.dest, SpriteDrawOptions{.tint = ColorRGBA(1, 1, 1, sp.alpha)});
    }
    p.StrokePolyline(s.polyline, StrokeStyle{.width = 8}, ColorRGBA(0.85f, 0.15f, 0.35f, 1));
    for (const LabelItem& l : s.labels) {
        auto layout = LayoutText(l.text, l.settings, l.rect.size());
        p.DrawText(*layout, l.rect.position(), l.color);
    }
}

// The Cairo peer's prepared state: what a hand-written renderer would keep between frames.
struct CairoFrame {
    struct Run {
        cairo_font_face_t* face;
        double size;
        double r, g, b, a;
        std::vector<cairo_glyph_t> glyphs;
    };
    struct Image {
        cairo_surface_t* surface;
        double sx, sy; // source pixels per destination pixel
        Rect dest;
        float alpha;
    };
    std::vector<Run> runs;
    std::vector<Image> images;
    cairo_font_options_t* options = nullptr;
};

CairoFrame PrepareCairo(const Scene& s) {
    CairoFrame f;
    for (const LabelItem& l : s.labels) {
        auto layout = LayoutText(l.text, l.settings, l.rect.size());
        size_t i = 0;
        while (i < layout->glyphs.size()) {
            const LaidOutGlyph& first = layout->glyphs[i];
            CairoFrame::Run run;
            run.face = layout->fonts[first.font]->Face().cairoFace;
            run.size = layout->fontSize;
            ColorRGBA c = first.color == 0 ? l.color : layout->colors[first.color];
            run.r = c.r, run.g = c.g, run.b = c.b, run.a = c.a;
            size_t j = i;
            for (; j < layout->glyphs.size() && layout->glyphs[j].font == first.font &&
                   layout->glyphs[j].color == first.color;
                 ++j) {
                const LaidOutGlyph& g = layout->glyphs[j];
                run.glyphs.push_back({g.glyph, l.rect.x + g.x, l.rect.y + g.y});
            }
            f.runs.push_back(std::move(run));
            i = j;
        }
    }
    for (const SpriteItem& sp : s.sprites) {
        cairo_surface_t* surface;
        double w, h;
        if (Detail::VectorDocument* doc = sp.sprite->vectorDocument()) {
            auto& raster = doc->RasterAt(static_cast<int>(sp.dest.width), static_cast<int>(sp.dest.height));
            surface = raster.surface;
            w = raster.width, h = raster.height;
        } else {
            surface = sp.sprite->texture()->Surface().surface;
            w = sp.sprite->rect().width, h = sp.sprite->rect().height;
        }
        f.images.push_back({surface, w / sp.dest.width, h / sp.dest.height, sp.dest, sp.alpha});
    }
    f.options = cairo_font_options_create();
    cairo_font_options_set_hint_style(f.options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(f.options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(f.options, CAIRO_ANTIALIAS_GRAY);
    return f;
}

void DrawWithCairo(const Scene& s, const CairoFrame& f, cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    cairo_set_font_options(cr, f.options);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.98, 0.96, 0.9, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const RectItem& r : s.rects) {
        const Rect& q = r.rect;
        if (r.radius > 0) {
            const double rad = r.radius, x0 = q.x, y0 = q.y, x1 = q.x + q.width, y1 = q.y + q.height;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x1 - rad, y0 + rad, rad, -kPi / 2, 0);
            cairo_arc(cr, x1 - rad, y1 - rad, rad, 0, kPi / 2);
            cairo_arc(cr, x0 + rad, y1 - rad, rad, kPi / 2, kPi);
            cairo_arc(cr, x0 + rad, y0 + rad, rad, kPi, 3 * kPi / 2);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, q.x, q.y, q.width, q.height);
        }
        cairo_set_source_rgba(cr, r.color.r, r.color.g, r.color.b, r.color.a);
        cairo_fill(cr);
    }
    for (const CairoFrame::Image& im : f.images) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(im.surface);
        cairo_matrix_t m;
        cairo_matrix_init(&m, im.sx, 0, 0, im.sy, -im.dest.x * im.sx, -im.dest.y * im.sy);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, im.dest.x, im.dest.y, im.dest.width, im.dest.height);
        if (im.alpha < 1) {
            cairo_save(cr);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, im.alpha);
            cairo_restore(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_pattern_destroy(pattern);
    }
    cairo_set_line_width(cr, 8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, s.polyline[0].x, s.polyline[0].y);
    for (size_t i = 1; i < s.polyline.size(); ++i) {
        cairo_line_to(cr, s.polyline[i].x, s.polyline[i].y);
    }
    cairo_set_source_rgba(cr, 0.85, 0.15, 0.35, 1);
    cairo_stroke(cr);
    for (const CairoFrame::Run& run : f.runs) {
        cairo_set_font_face(cr, run.face);
        cairo_set_font_size(cr, run.size);
        cairo_set_source_rgba(cr, run.r, run.g, run.b, run.a);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

void Setup() {
    static bool done = false;
    if (!done) {
        Log::SetEchoToStderr(false);
        FontRegistry::Shared().LoadSystemFonts();
        done = true;
    }
}

// ---- JPEG -----------------------------------------------------------------------------------

struct JpegFrame {
    std::unique_ptr<RenderTexture> rt;
    std::vector<uint8_t> rgb;
};

JpegFrame& Frame720() {
    static JpegFrame f = [] {
        Setup();
        JpegFrame j;
        const Scene scene = MakeScene(1280, 720);
        j.rt = std::make_unique<RenderTexture>(1280, 720);
        DrawWithPainter(scene, *j.rt);
        j.rgb = j.rt->ReadPixels(TextureFormat::RGB24);
        return j;
    }();
    return f;
}

void BM_Jpeg_Ours_ReadBackThenEncode(benchmark::State& state) {
    JpegFrame& f = Frame720();
    size_t bytes = 0;
    for (auto _ : state) {
        Texture t(1280, 720, TextureFormat::RGB24);
        RenderTexture::SetActive(f.rt.get());
        t.ReadPixels(Rect{0, 0, 1280, 720}, 0, 0);
        RenderTexture::SetActive(nullptr);
        auto jpeg = EncodeJpeg(t, JpegOptions{75});
        bytes = jpeg->size();
        benchmark::DoNotOptimize(jpeg->data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

// The same with one texture kept across exports, to show what making the texture costs.
void BM_Jpeg_Ours_ReadBackIntoKeptTexture(benchmark::State& state) {
    JpegFrame& f = Frame720();
    Texture t(1280, 720, TextureFormat::RGB24);
    for (auto _ : state) {
        RenderTexture::SetActive(f.rt.get());
        t.ReadPixels(Rect{0, 0, 1280, 720}, 0, 0);
        RenderTexture::SetActive(nullptr);
        auto jpeg = EncodeJpeg(t, JpegOptions{75});
        benchmark::DoNotOptimize(jpeg->data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Jpeg_Ours_RenderTextureDirect(benchmark::State& state) {
    JpegFrame& f = Frame720();
    for (auto _ : state) {
        auto jpeg = EncodeJpeg(*f.rt, JpegOptions{75});
        benchmark::DoNotOptimize(jpeg->data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Jpeg_TurboJpeg_Direct(benchmark::State& state) {
    JpegFrame& f = Frame720();
    BenchSupport::TimeTurboJpeg(state, f.rgb, 1280, 720);
    state.SetItemsProcessed(state.iterations());
}

// The conversion alone, to show where the export's time goes.
void BM_ReadBack_RGB24(benchmark::State& state) {
    JpegFrame& f = Frame720();
    std::vector<uint8_t> out(1280u * 720u * 3u);
    for (auto _ : state) {
        f.rt->ReadPixels(TextureFormat::RGB24, 0, 0, 1280, 720, out, 1280 * 3);
        benchmark::DoNotOptimize(out.data());
    }
}

// ---- Frame ----------------------------------------------------------------------------------

struct FrameFixture {
    Scene scene;
    CairoFrame cairo;
};

FrameFixture& Frame800() {
    static FrameFixture f = [] {
        Setup();
        FrameFixture ff{MakeScene(1280, 800), {}};
        // Draw once through the painter so that the SVG rasters exist before the Cairo peer takes them.
        RenderTexture warm(1280, 800);
        DrawWithPainter(ff.scene, warm);
        ff.cairo = PrepareCairo(ff.scene);
        // The two sides must draw the same picture for the comparison to mean anything.
        cairo_surface_t* peer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
        DrawWithCairo(ff.scene, ff.cairo, peer);
        const uint8_t* a = warm.Surface().Data();
        const uint8_t* b = cairo_image_surface_get_data(peer);
        size_t differing = 0;
        for (size_t i = 0; i < 1280u * 800u * 4u; ++i) {
            differing += std::abs(int(a[i]) - int(b[i])) > 2 ? 1 : 0;
        }
        std::fprintf(stderr, "frame: painter and Cairo peer differ in %zu of %u bytes\n", differing,
                     1280u * 800u * 4u);
        cairo_surface_destroy(peer);
        return ff;
    }();
    return f;
}

void BM_Frame_Painter(benchmark::State& state) {
    FrameFixture& f = Frame800();
    RenderTexture rt(1280, 800);
    for (auto _ : state) {
        DrawWithPainter(f.scene, rt);
        benchmark::DoNotOptimize(rt.Surface().Data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Frame_Cairo(benchmark::State& state) {
    FrameFixture& f = Frame800();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
    for (auto _ : state) {
        DrawWithCairo(f.scene, f.cairo, target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    cairo_surface_destroy(target);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Jpeg_Ours_ReadBackThenEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Ours_ReadBackIntoKeptTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Ours_RenderTextureDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_TurboJpeg_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_RGB24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Painter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Cairo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
