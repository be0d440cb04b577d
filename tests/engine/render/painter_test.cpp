#include "engine/render/painter.h"

#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Engine {
namespace {

using RenderTest::CountInk;
using RenderTest::Describe;
using RenderTest::Near;

const ColorRGBA kClear = ColorRGBA::Clear();

struct Probe {
    int x, y;
    ColorRGBA want;
    const char* what;
};

class PainterTest : public RenderTest::RenderFixture {
protected:
    void Expect(const std::vector<Probe>& probes, float tolerance = 2.0f / 255.0f) {
        for (const Probe& p : probes) {
            const ColorRGBA got = target.GetPixel(p.x, p.y);
            EXPECT_TRUE(Near(got, p.want, tolerance)) << p.what << " at (" << p.x << ", " << p.y << "): got "
                                                      << Describe(got) << ", want " << Describe(p.want);
        }
    }

    // A 30 × 30 sprite: 10 px red corners, green edges, a blue middle, for 9-slice checks.
    static std::shared_ptr<Sprite> NineSliceSprite() {
        auto t = std::make_shared<Texture>(30, 30, TextureFormat::RGBA32);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
                t->SetPixel(x, y,
                            edgeX && edgeY ? ColorRGBA::Red()
                                           : (edgeX || edgeY ? ColorRGBA::Green() : ColorRGBA::Blue()));
            }
        }
        return Sprite::Create(t, SpriteDef{.border = {10, 10, 10, 10}});
    }

    static std::shared_ptr<Sprite> WhiteSprite(int w, int h) {
        auto t = std::make_shared<Texture>(w, h, TextureFormat::RGBA32);
        t->Fill(ColorRGBA::White());
        return Sprite::Create(t);
    }

    RenderTexture target{100, 80};
};

TEST_F(PainterTest, FilledRectsAndRoundedCorners) {
    {
        Painter p(target);
        p.Clear(kClear);
        p.FillRect({10, 10, 30, 20}, ColorRGBA::Red());
        p.FillRect({20, 15, 30, 20}, ColorRGBA(0, 0, 1, 0.5f));
        p.FillRoundedRect({60, 40, 30, 30}, 10, ColorRGBA::Green());
    }
    Expect({
        {15, 12, ColorRGBA::Red(), "inside the red rect"},
        {9, 12, kClear, "left of the red rect"},
        {40, 12, kClear, "right edge is exclusive"},
        {25, 20, ColorRGBA(0.5f, 0, 0.5f, 1), "half-transparent blue over red"},
        {45, 30, ColorRGBA(0, 0, 1, 0.5f), "half-transparent blue over nothing"},
        {75, 55, ColorRGBA::Green(), "middle of the rounded rect"},
        {61, 41, kClear, "its rounded-off corner"},
        {75, 41, ColorRGBA::Green(), "its straight top edge"},
    });
}

TEST_F(PainterTest, PolygonAndPolyline) {
    const std::vector<Vec2> triangle{{10, 10}, {60, 10}, {10, 60}};
    const std::vector<Vec2> line{{10, 70}, {90, 70}};
    const std::vector<Vec2> corner{{70, 10}, {90, 10}, {90, 40}};
    {
        Painter p(target);
        p.Clear(kClear);
        p.FillPolygon(triangle, ColorRGBA::Blue());
        p.StrokePolyline(line, StrokeStyle{.width = 4, .cap = LineCap::Butt}, ColorRGBA::Red());
        p.StrokePolyline(corner, StrokeStyle{.width = 6, .join = LineJoin::Miter, .cap = LineCap::Square},
                         ColorRGBA::Green());
        p.FillPolygon(std::vector<Vec2>{{0, 0}, {5, 5}}, ColorRGBA::Red()); // two points: nothing
    }
    Expect({
        {20, 20, ColorRGBA::Blue(), "inside the triangle"},
        {50, 50, kClear, "inside its box but past the slanted side"},
        {50, 70, ColorRGBA::Red(), "on the line"},
        {50, 67, kClear, "above the 4 px line"},
        {8, 70, kClear, "before a butt cap"},
        {92, 8, ColorRGBA::Green(), "the outside of a mitered corner"},
        {68, 10, ColorRGBA::Green(), "past the start, a square cap"},
        {1, 1, kClear, "a two-point polygon draws nothing"},
    });
}

TEST_F(PainterTest, SinglePointPolylineDrawsADot) {
    const std::vector<Vec2> dot{{50, 40}};
    {
        Painter p(target);
        p.Clear(kClear);
        p.StrokePolyline(dot, StrokeStyle{.width = 10}, ColorRGBA::Red());
    }
    Expect({{50, 40, ColorRGBA::Red(), "the dot"}, {50, 50, kClear, "outside it"}});
}

TEST_F(PainterTest, ClipsAndTransformsNest) {
    {
        Painter p(target);
        p.Clear(kClear);
        p.PushClipRect({0, 0, 50, 80});
        p.FillRect({0, 0, 100, 10}, ColorRGBA::Red());
        p.PushTransform();
        p.Translate({10, 20});
        p.Rotate(90); // counter-clockwise on screen: +x now points up
        p.FillRect({0, -2, 15, 4}, ColorRGBA::Blue());
        p.PopTransform();
        p.FillRect({0, 50, 5, 5}, ColorRGBA::Green()); // back in plain coordinates
        p.PopClipRect();
        p.FillRect({90, 70, 10, 10}, ColorRGBA::Green()); // clip gone
        EXPECT_EQ(p.depth(), 0);
        p.PopTransform();
        EXPECT_EQ(Errors("without a matching push"), 1);
    }
    Expect({
        {20, 5, ColorRGBA::Red(), "inside the clip"},
        {60, 5, kClear, "outside the clip"},
        {10, 10, ColorRGBA::Blue(), "the rotated bar goes up from (10, 20)"},
        {20, 20, kClear, "not to the right"},
        {2, 52, ColorRGBA::Green(), "after the pop the origin is back"},
        {95, 75, ColorRGBA::Green(), "after the clip pop the whole target is open"},
    });
}

TEST_F(PainterTest, SpritesAreTintedTurnedAndSliced) {
    auto white = WhiteSprite(8, 8);
    auto bar = Sprite::Create(std::make_shared<Texture>([] {
                                  Texture t(20, 4, TextureFormat::RGBA32);
                                  t.Fill(ColorRGBA::White());
                                  return t;
                              }()),
                              SpriteDef{.pivot = {0, 0.5f}});
    {
        Painter p(target);
        p.Clear(kClear);
        p.DrawSprite(*white, {0, 0, 10, 10}, SpriteDrawOptions{.tint = ColorRGBA(1, 0, 0, 1)});
        p.DrawSprite(*white, {10, 0, 10, 10}, SpriteDrawOptions{.tint = ColorRGBA(1, 1, 1, 0.5f)});
        // Turned a quarter counter-clockwise about its left-middle pivot at (60, 40): it points up.
        p.DrawSprite(*bar, {60, 38, 20, 4}, SpriteDrawOptions{.tint = ColorRGBA::Blue(), .rotation = 90});
        p.DrawSprite(*NineSliceSprite(), {0, 20, 50, 60}, SpriteDrawOptions{.sliced = true});
    }
    Expect({
        {5, 5, ColorRGBA::Red(), "white tinted red"},
        {15, 5, ColorRGBA(1, 1, 1, 0.5f), "half alpha"},
        {60, 30, ColorRGBA::Blue(), "the turned bar above its pivot"},
        {70, 40, kClear, "not where it lay before turning"},
        {3, 23, ColorRGBA::Red(), "top-left corner keeps its colour"},
        {47, 77, ColorRGBA::Red(), "bottom-right corner"},
        {25, 23, ColorRGBA::Green(), "top edge, stretched"},
        {3, 50, ColorRGBA::Green(), "left edge"},
        {25, 50, ColorRGBA::Blue(), "middle"},
        {12, 32, ColorRGBA::Blue(), "corners stay 10 px: (12, 32) is already the middle"},
    });
}

TEST_F(PainterTest, ChangingTintRedrawsTheSprite) {
    auto white = WhiteSprite(4, 4);
    for (ColorRGBA tint : {ColorRGBA::Red(), ColorRGBA::Green(), ColorRGBA::Red()}) {
        {
            Painter p(target);
            p.Clear(kClear);
            p.DrawSprite(*white, {0, 0, 10, 10}, SpriteDrawOptions{.tint = tint});
        }
        Expect({{5, 5, tint, "the sprite in its current tint"}});
    }
}

TEST_F(PainterTest, BrokenTransformsAndSizesAreRefusedAndDrawingGoesOn) {
    TextSettings s;
    s.fontSize = 0;
    TextLayout zeroSize = BuildTextLayout("abc", s, {100, 40});
    zeroSize.glyphs.push_back({});
    {
        Painter p(target);
        p.Clear(kClear);
        p.Scale({0, 1});
        p.Rotate(std::numeric_limits<float>::quiet_NaN());
        p.Translate({std::numeric_limits<float>::infinity(), 0});
        p.DrawText(zeroSize, {0, 0}, ColorRGBA::Black());
        p.FillRect({0, 0, 10, 10}, ColorRGBA::Red());
    }
    EXPECT_EQ(Errors("ignored"), 3);
    Expect({{5, 5, ColorRGBA::Red(), "later drawing still lands"}});
}

TEST_F(PainterTest, FilledImagesShowTheirFillAmount) {
    struct Case {
        const char* what;
        SpriteDrawOptions options;
        std::vector<Probe> probes; // in a 40 × 40 destination at (0, 0)
    };
    const ColorRGBA w = ColorRGBA::White();
    const Case cases[] = {
        {"horizontal half from the left",
         {.filled = true,
          .fillMethod = FillMethod::Horizontal,
          .fillOrigin = FillOrigin::Left,
          .fillAmount = 0.5f},
         {{10, 20, w, "left half"}, {30, 20, kClear, "right half"}}},
        {"horizontal quarter from the right",
         {.filled = true,
          .fillMethod = FillMethod::Horizontal,
          .fillOrigin = FillOrigin::Right,
          .fillAmount = 0.25f},
         {{35, 20, w, "right quarter"}, {25, 20, kClear, "beyond it"}}},
        {"vertical half from the bottom",
         {.filled = true,
          .fillMethod = FillMethod::Vertical,
          .fillOrigin = FillOrigin::Bottom,
          .fillAmount = 0.5f},
         {{20, 30, w, "bottom half"}, {20, 10, kClear, "top half"}}},
        {"radial quarter clockwise from the top",
         {.filled = true,
          .fillMethod = FillMethod::Radial360,
          .fillOrigin = FillOrigin::Top,
          .fillAmount = 0.25f},
         {{30, 10, w, "top-right quadrant"}, {10, 10, kClear, "top-left"}, {30, 30, kClear, "bottom-right"}}},
        {"radial quarter counter-clockwise from the top",
         {.filled = true,
          .fillMethod = FillMethod::Radial360,
          .fillOrigin = FillOrigin::Top,
          .fillAmount = 0.25f,
          .fillClockwise = false},
         {{10, 10, w, "top-left quadrant"}, {30, 10, kClear, "top-right"}}},
        {"radial three quarters from the bottom",
         {.filled = true,
          .fillMethod = FillMethod::Radial360,
          .fillOrigin = FillOrigin::Bottom,
          .fillAmount = 0.75f},
         {{10, 30, w, "bottom-left"},
          {10, 10, w, "top-left"},
          {30, 10, w, "top-right"},
          {30, 30, kClear, "bottom-right"}}},
        {"nothing at zero", {.filled = true, .fillAmount = 0}, {{20, 20, kClear, "centre"}}},
    };
    auto sprite = WhiteSprite(16, 16);
    for (const Case& c : cases) {
        {
            Painter p(target);
            p.Clear(kClear);
            p.DrawSprite(*sprite, {0, 0, 40, 40}, c.options);
        }
        SCOPED_TRACE(c.what);
        Expect(c.probes);
    }
}

TEST_F(PainterTest, SvgSpriteIsDrawnAtItsSizeOnScreen) {
    constexpr std::string_view svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <circle cx="5" cy="5" r="5" fill="#00ff00"/></svg>)";
    auto sprite = Sprite::FromSvg(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
    ASSERT_TRUE(sprite.ok());
    {
        Painter p(target);
        p.Clear(kClear);
        p.PushTransform();
        p.Scale({2, 2});
        p.DrawSprite(**sprite, {0, 0, 30, 30});
        p.PopTransform();
    }
    EXPECT_EQ((*sprite)->RasterAt(60, 60)->width(), 60);
    EXPECT_EQ((*sprite)->cachedRasterCount(), 1u) << "rasterised once, at 30 × 2 pixels";
    Expect({{30, 30, ColorRGBA::Green(), "circle centre"}, {2, 2, kClear, "outside the circle"}});
}

TEST_F(PainterTest, AHugeRectangleOrDocumentGetsABoundedRasterNotAWrappedSize) {
    // Sizes past what an int holds reached a float-to-int conversion (undefined behaviour).
    constexpr std::string_view small = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <rect width="10" height="10" fill="#00ff00"/></svg>)";
    struct Case {
        const char* what;
        Rect dest;
        SpriteDrawOptions options;
    } cases[] = {
        {"a rectangle 1e10 wide", {0, 0, 1e10f, 1e10f}, {}},
        {"a rectangle of infinite size",
         {0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
         {}},
        {"a sliced sprite at a border scale of 1e30", {0, 0, 40, 40}, {.sliced = true, .borderScale = 1e30f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprite =
            Sprite::FromSvg(std::span(reinterpret_cast<const uint8_t*>(small.data()), small.size()));
        ASSERT_TRUE(sprite.ok());
        {
            Painter p(target);
            p.Clear(kClear);
            p.DrawSprite(**sprite, c.dest, c.options);
        }
        ASSERT_EQ((*sprite)->cachedRasterCount(), 1u);
        (*sprite)->RasterAt(200, 200); // twice the target's larger side
        EXPECT_EQ((*sprite)->cachedRasterCount(), 1u) << "the raster drawn was capped at 200 × 200";
    }
    // A document whose own size is beyond any texture is refused when it is read.
    for (const char* size : {"1e30", "16385"}) {
        SCOPED_TRACE(size);
        const std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width=")") + size +
                                R"(" height="10"><rect width="10" height="10"/></svg>)";
        auto sprite = Sprite::FromSvg(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
        ASSERT_FALSE(sprite.ok());
        EXPECT_NE(sprite.error().find("beyond 16384 pixels a side"), std::string::npos) << sprite.error();
    }
}

TEST_F(PainterTest, TextLeavesInkInsideItsBox) {
    TextSettings s;
    s.fontSize = 32;
    auto layout = LayoutText("Hello", s, {100, 40});
    ASSERT_FALSE(layout->glyphs.empty());
    {
        Painter p(target);
        p.Clear(kClear);
        p.DrawText(*layout, {0, 20}, ColorRGBA::Black());
    }
    EXPECT_GT(CountInk(target, 0, 20, 100, 60), 100);
    EXPECT_EQ(CountInk(target, 0, 0, 100, 20), 0) << "nothing above the box";
    EXPECT_EQ(CountInk(target, 0, 62, 100, 80), 0) << "nothing below it";
}

TEST_F(PainterTest, RichTextTagColoursItsPart) {
    TextSettings s;
    s.fontSize = 28;
    auto layout = LayoutText("<color=#FF0000FF>HH</color>HH", s, {100, 50});
    ASSERT_EQ(layout->glyphs.size(), 4u);
    {
        Painter p(target);
        p.Clear(ColorRGBA::White());
        p.DrawText(*layout, {0, 10}, ColorRGBA::Blue());
    }
    // Count strongly red and strongly blue pixels left and right of where the third glyph starts.
    auto count = [&](int x0, int x1, bool red) {
        int n = 0;
        for (int y = 10; y < 60; ++y) {
            for (int x = x0; x < x1; ++x) {
                const ColorRGBA c = target.GetPixel(x, y);
                n += (red ? (c.r > 0.7f && c.b < 0.3f) : (c.b > 0.7f && c.r < 0.3f)) ? 1 : 0;
            }
        }
        return n;
    };
    const int split = static_cast<int>(layout->glyphs[2].x);
    EXPECT_GT(count(0, split, true), 50) << "the tagged letters are red";
    EXPECT_EQ(count(0, split, false), 0);
    EXPECT_GT(count(split, 100, false), 50) << "the untagged letters take the label colour";
    EXPECT_EQ(count(split, 100, true), 0);
}

TEST_F(PainterTest, ArabicPresentationFormsDrawWithTheArabicFont) {
    auto arabic = FontRegistry::Shared().Find(kArabicFontName);
    ASSERT_TRUE(arabic);
    TextSettings s;
    s.font = arabic;
    s.fontSize = 30;
    // "marhaban" in presentation forms, already in visual (left-to-right) order.
    const std::string text = RenderTest::Utf8(U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3");
    // The font's line box is tall (about 2.1 em, for stacked marks), so the label is 70 px high.
    auto layout = LayoutText(text, s, {100, 70});
    ASSERT_EQ(layout->glyphs.size(), 5u);
    EXPECT_EQ(layout->fonts.size(), 1u) << "the Arabic font has every form";
    for (const LaidOutGlyph& g : layout->glyphs) {
        EXPECT_NE(g.glyph, 0u);
    }
    for (size_t i = 1; i < layout->glyphs.size(); ++i) {
        EXPECT_GE(layout->glyphs[i].x, layout->glyphs[i - 1].x) << "kept in the given left-to-right order";
    }
    {
        Painter p(target);
        p.Clear(kClear);
        p.DrawText(*layout, {0, 0}, ColorRGBA::Black());
    }
    EXPECT_GT(CountInk(target, 0, 0, 100, 70), 50);
}

// Draws a small picture of everything and saves it as render_test_picture.png in the build folder,
// for a person to look at.
TEST_F(PainterTest, GalleryPictureEncodes) {
    RenderTexture rt(320, 200);
    {
        Painter p(rt);
        p.Clear(ColorRGBA::FromBytes(250, 245, 230));
        p.FillRoundedRect({10, 10, 140, 80}, 16, ColorRGBA::FromBytes(255, 196, 0));
        const std::vector<Vec2> tangram{{170, 90}, {230, 10}, {290, 90}};
        p.FillPolygon(tangram, ColorRGBA::FromBytes(0, 170, 220));
        const std::vector<Vec2> path{{20, 180}, {70, 120}, {120, 170}, {170, 120}};
        p.StrokePolyline(path, StrokeStyle{.width = 6}, ColorRGBA::FromBytes(220, 40, 90));
        p.DrawSprite(*NineSliceSprite(), {190, 110, 110, 70}, SpriteDrawOptions{.sliced = true});
        TextSettings s;
        s.fontSize = 22;
        s.alignment = TextAnchor::MiddleCenter;
        p.DrawText(*LayoutText("Hello <color=#D02060>tangram</color>!", s, {140, 80}), {10, 10},
                   ColorRGBA::Black());
        TextSettings a;
        a.font = FontRegistry::Shared().Find(kArabicBoldFontName);
        a.fontSize = 26;
        p.DrawText(*LayoutText(RenderTest::Utf8(U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"), a, {120, 60}), {190, 30},
                   ColorRGBA::White());
    }
    Texture t = rt.ToTexture(TextureFormat::RGBA32);
    auto png = EncodePng(t);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(WriteFileBytes(std::string(ORVALE_BINARY_DIR) + "/render_test_picture.png", *png));
}

} // namespace
} // namespace Engine
