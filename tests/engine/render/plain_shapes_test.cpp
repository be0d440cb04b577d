// Turned plain vector pictures: which pictures are read as polygons, and that drawing them as paths
// at an angle looks like the resampled raster it replaces.

#include "engine/render/internal/plain_shapes.h"
#include "engine/render/internal/turned_raster_cache.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {
namespace {

using Detail::PlainShape;
using Detail::ReadPlainShapes;

// A tangram piece as the assets hold it: a triangle with a round-jointed outline.
constexpr std::string_view kPiece =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="-2.188 -2.188 4.376 4.376">
  <polygon points="-0.943,0.943 1.886,0.943 -0.943,-1.886" fill="#3A86FF" stroke="#2462C4" stroke-width="0.07" stroke-linejoin="round"/>
</svg>
)";

// A niche: a translucent fill under a dashed outline.
constexpr std::string_view kNiche =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="-2.188 -2.188 4.376 4.376">
  <polygon points="-0.943,0.943 1.886,0.943 -0.943,-1.886" fill="#FFFFFF" fill-opacity="0.55" stroke="#3D405B" stroke-width="0.05" stroke-linejoin="round" stroke-dasharray="0.16 0.1"/>
</svg>
)";

// The piece with an outline a tenth of its size, where a fading outline shows the fill through it
// unless the picture fades as one.
constexpr std::string_view kThickPiece =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="-2.188 -2.188 4.376 4.376">
  <polygon points="-0.943,0.943 1.886,0.943 -0.943,-1.886" fill="#3A86FF" stroke="#10306A" stroke-width="0.4" stroke-linejoin="round"/>
</svg>
)";

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    std::string s(text);
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

std::shared_ptr<Sprite> SvgSprite(std::string_view svg) {
    auto sprite = Sprite::FromSvg(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
    EXPECT_TRUE(sprite.ok()) << (sprite.ok() ? "" : sprite.error());
    return sprite.ok() ? *sprite : nullptr;
}

TEST(PlainShapesReader, ReadsPlainPolygonsAsTheyArePainted) {
    auto piece = ReadPlainShapes(kPiece);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->width, 256);
    EXPECT_EQ(piece->height, 256);
    EXPECT_FLOAT_EQ(piece->viewBox.x, -2.188f);
    EXPECT_FLOAT_EQ(piece->viewBox.width, 4.376f);
    ASSERT_EQ(piece->shapes.size(), 1u);
    const PlainShape& p = piece->shapes[0];
    ASSERT_EQ(p.points.size(), 3u);
    EXPECT_FLOAT_EQ(p.points[1].x, 1.886f);
    EXPECT_FLOAT_EQ(p.points[2].y, -1.886f);
    EXPECT_TRUE(p.filled && p.stroked);
    EXPECT_NEAR(p.fill.b, 1.0f, 1e-6);           // #3A86FF
    EXPECT_NEAR(p.fill.r, 0x3A / 255.0f, 1e-6);
    EXPECT_NEAR(p.stroke.g, 0x62 / 255.0f, 1e-6); // #2462C4
    EXPECT_FLOAT_EQ(p.strokeWidth, 0.07f);
    EXPECT_EQ(p.join, PlainShape::Join::Round);
    EXPECT_TRUE(p.dashes.empty());
    EXPECT_EQ(piece->PaintCount(), 2);

    auto niche = ReadPlainShapes(kNiche);
    ASSERT_TRUE(niche);
    EXPECT_FLOAT_EQ(niche->shapes[0].fill.a, 0.55f);
    EXPECT_FLOAT_EQ(niche->shapes[0].stroke.a, 1.0f);
    ASSERT_EQ(niche->shapes[0].dashes.size(), 2u);
    EXPECT_DOUBLE_EQ(niche->shapes[0].dashes[0], 0.16);

    // SVG's defaults, an odd dash list repeated, short colours, opacity folded into a lone paint,
    // and the own size taken from the view box when the document gives none.
    auto plain = ReadPlainShapes(R"(<?xml version="1.0"?><!-- a comment -->
        <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><polygon points="1 1 9 1 5 9" opacity="0.5"/>
        <polygon points="1,11,9,11,5,19" fill="none" stroke="#f0a" stroke-linejoin="bevel" stroke-dasharray="1 2 3"></polygon></svg>)");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width, 10);
    EXPECT_EQ(plain->height, 20);
    ASSERT_EQ(plain->shapes.size(), 2u);
    EXPECT_TRUE(plain->shapes[0].filled);
    EXPECT_FALSE(plain->shapes[0].stroked);
    EXPECT_EQ(plain->shapes[0].fill.r, 0.0f);
    EXPECT_FLOAT_EQ(plain->shapes[0].fill.a, 0.5f);
    EXPECT_EQ(plain->shapes[0].join, PlainShape::Join::Miter);
    EXPECT_FALSE(plain->shapes[1].filled);
    EXPECT_NEAR(plain->shapes[1].stroke.b, 0xAA / 255.0f, 1e-6);
    EXPECT_EQ(plain->shapes[1].dashes, (std::vector<double>{1, 2, 3, 1, 2, 3}));
}

TEST(PlainShapesReader, DeclinesWhatItCannotDrawExactlyAsThePictureLibraryWould) {
    struct Case {
        const char* what;
        std::string svg;
    } cases[] = {
        {"a path element", Replace(kPiece, "<polygon points=\"-0.943,0.943 1.886,0.943 -0.943,-1.886\"",
                                   "<path d=\"M0 0 L1 0 L0 1 Z\"")},
        {"a group", Replace(Replace(kPiece, "<polygon", "<g opacity=\"0.5\"><polygon"), "/>\n", "/></g>\n")},
        {"a transform", Replace(kPiece, "<polygon", "<polygon transform=\"rotate(10)\"")},
        {"a style attribute", Replace(kPiece, "<polygon", "<polygon style=\"fill:red\"")},
        {"a gradient fill", Replace(kPiece, "fill=\"#3A86FF\"", "fill=\"url(#g)\"")},
        {"a named colour", Replace(kPiece, "fill=\"#3A86FF\"", "fill=\"red\"")},
        {"an odd number of coordinates", Replace(kPiece, "-0.943,-1.886\"", "-0.943\"")},
        {"two points only", Replace(kPiece, " -0.943,-1.886\"", "\"")},
        {"a number that is not one", Replace(kPiece, "1.886,0.943", "1.886,0.9x3")},
        {"an entity", Replace(kPiece, "fill=\"#3A86FF\"", "fill=\"&blue;\"")},
        {"a doctype", "<!DOCTYPE svg>" + std::string(kPiece)},
        {"text between elements", Replace(kPiece, "</svg>", "hello</svg>")},
        {"no view box", Replace(kPiece, " viewBox=\"-2.188 -2.188 4.376 4.376\"", "")},
        {"a width only", Replace(kPiece, " height=\"256\"", "")},
        {"a width in millimetres", Replace(kPiece, "width=\"256\"", "width=\"60mm\"")},
        {"an aspect rule", Replace(kPiece, "<svg", "<svg preserveAspectRatio=\"none\"")},
        {"a stroke past the view box", Replace(kPiece, "1.886,0.943", "2.17,0.943")},
        {"a polygon of its own opacity that fills and strokes",
         Replace(kPiece, "<polygon", "<polygon opacity=\"0.5\"")},
        {"a repeated attribute", Replace(kPiece, "<polygon", "<polygon fill=\"#000000\"")},
        {"an unclosed document", Replace(kPiece, "</svg>", "")},
        {"something after the document", std::string(kPiece) + "<svg/>"},
        {"another root", "<html/>"},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadPlainShapes(c.svg));
    }
    // The raster path still reads what the polygon reader declines.
    auto sprite = SvgSprite(cases[1].svg);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->plainShapes(), nullptr);
    ASSERT_NE(SvgSprite(kPiece), nullptr);
    EXPECT_NE(SvgSprite(kPiece)->plainShapes(), nullptr);
}

TEST(PlainShapesReader, EveryTangramPieceAndNicheOfTheAssetsIsReadAsPolygons) {
    // A level shows up to fourteen of them turned; one that fell back to the raster path would cost
    // about a millisecond a frame again.
    const std::filesystem::path folder = std::filesystem::path(ORVALE_ASSET_DIR) / "sprites/tangram/pieces";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto sprite = Sprite::FromSvgFile(entry.path().string());
        ASSERT_TRUE(sprite.ok());
        EXPECT_NE((*sprite)->plainShapes(), nullptr);
        ++count;
    }
    EXPECT_GE(count, 20);
}

// Pictures drawn into a 240 × 240 target, compared pixel by pixel.
class TurnedPictureTest : public RenderTest::RenderFixture {
protected:
    static constexpr int kSide = 240;

    struct Difference {
        float largest = 0;   // largest channel difference, 0..1
        double share = 0;    // share of pixels differing by more than the tolerance
    };

    static Difference Compare(const RenderTexture& a, const RenderTexture& b, float tolerance) {
        Difference d;
        int over = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const ColorRGBA p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                // Compare premultiplied, so transparent pixels of any colour agree.
                const float e = std::max({std::abs(p.r * p.a - q.r * q.a), std::abs(p.g * p.a - q.g * q.a),
                                          std::abs(p.b * p.a - q.b * q.a), std::abs(p.a - q.a)});
                d.largest = std::max(d.largest, e);
                over += e > tolerance ? 1 : 0;
            }
        d.share = static_cast<double>(over) / (kSide * kSide);
        return d;
    }

    // Draws `sprite` as the scene renderer draws a turned image: origin at the centre, turned, the
    // picture over a rectangle about it.
    static void Draw(RenderTexture& target, const Sprite& sprite, float degrees, const SpriteDrawOptions& o = {},
                     Vec2 centre = {kSide / 2.0f, kSide / 2.0f}) {
        Painter p(target);
        p.Clear(ColorRGBA{0.9f, 0.95f, 1.0f, 1});
        p.PushTransform();
        p.Translate(centre);
        p.Rotate(degrees);
        p.DrawSprite(sprite, {-100, -100, 200, 200}, o);
        p.PopTransform();
    }

    // The same picture with a group around its polygon: the reader declines it, so it takes the
    // raster path, drawn as before.
    static std::shared_ptr<Sprite> RasterTwin(std::string_view svg) {
        std::string s = Replace(svg, "<polygon", "<g><polygon");
        s = Replace(s, "</svg>", "</g></svg>");
        auto sprite = SvgSprite(s);
        EXPECT_TRUE(sprite && sprite->plainShapes() == nullptr);
        return sprite;
    }
};

TEST_F(TurnedPictureTest, ATurnedPieceAsPathsMatchesItsResampledRasterWithinAntialiasing) {
    struct Case {
        const char* what;
        std::string_view svg;
        float degrees;
        SpriteDrawOptions options;
    } cases[] = {
        {"a piece at 23 degrees", kPiece, 23, {}},
        {"a piece at -131 degrees", kPiece, -131, {}},
        {"a piece at a right angle", kPiece, 90, {}},
        {"a niche with its dashes at 225 degrees", kNiche, 225, {}},
        {"a piece tinted grey", kPiece, 40, {.tint = {0.5f, 0.6f, 0.7f, 1}}},
        {"a piece fading (alpha 0.4, the outline over the fill blends as one picture)", kPiece, 40,
         {.tint = {1, 1, 1, 0.4f}}},
        {"a piece with a thick outline fading", kThickPiece, 40, {.tint = {1, 1, 1, 0.4f}}},
        {"a piece half revealed by its fill amount", kPiece, 30,
         {.filled = true, .fillMethod = FillMethod::Horizontal, .fillAmount = 0.5f}},
        {"a piece turned by its draw option", kPiece, 0, {.rotation = 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto paths = SvgSprite(c.svg);
        auto raster = RasterTwin(c.svg);
        ASSERT_TRUE(paths && raster);
        RenderTexture a(kSide, kSide), b(kSide, kSide);
        Draw(a, *paths, c.degrees, c.options);
        Draw(b, *raster, c.degrees, c.options);
        EXPECT_EQ(paths->cachedRasterCount(), 0u) << "the turned piece is not resampled from a raster";
        EXPECT_EQ(raster->cachedRasterCount(), 1u);
        // Inside and outside agree to rounding; only the edges, which the raster blurs a little, may
        // differ more, and never by a whole colour step.
        const Difference d = Compare(a, b, 24.0f / 255.0f);
        EXPECT_LT(d.share, 0.01) << "largest difference " << d.largest;
        EXPECT_LT(d.largest, 0.5f);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(TurnedPictureTest, AHugeOrBrokenTurnedRectangleDrawsNothingWrongAndDrawingGoesOn) {
    auto sprite = SvgSprite(kPiece);
    const float inf = std::numeric_limits<float>::infinity();
    const Rect rects[] = {{0, 0, 1e10f, 1e10f}, {-1e9f, 5, 1e9f, 30}, {0, 0, inf, inf}, {0, 0, 40, -40}};
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.width);
        RenderTexture target(kSide, kSide);
        {
            Painter p(target);
            p.Clear(ColorRGBA::Clear());
            for (int i = 0; i < 3; ++i) { // the third drawing copies a kept raster, if one was made
                p.PushTransform();
                p.Translate({120, 120});
                p.Rotate(30);
                p.DrawSprite(*sprite, r, {.tint = {1, 1, 1, 0.5f}});
                p.PopTransform();
            }
            p.FillRect({0, 0, 10, 10}, ColorRGBA::Red());
        }
        EXPECT_TRUE(RenderTest::Near(target.GetPixel(5, 5), ColorRGBA::Red())) << "the painter still draws";
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(TurnedPictureTest, TheComparisonSeesAPieceTurnedTheWrongWay) {
    // The bound above is tight enough to catch a mistake in the turn: the same piece turned by the
    // opposite angle is far outside it.
    auto paths = SvgSprite(kPiece);
    auto raster = RasterTwin(kPiece);
    RenderTexture a(kSide, kSide), b(kSide, kSide);
    Draw(a, *paths, -23);
    Draw(b, *raster, 23);
    EXPECT_GT(Compare(a, b, 24.0f / 255.0f).share, 0.05);
}

TEST_F(TurnedPictureTest, UprightPicturesKeepTheRasterPathByteForByte) {
    auto paths = SvgSprite(kNiche);
    auto raster = RasterTwin(kNiche);
    for (float degrees : {0.0f, 360.0f}) {
        SCOPED_TRACE(degrees);
        RenderTexture a(kSide, kSide), b(kSide, kSide);
        Draw(a, *paths, degrees);
        Draw(b, *raster, degrees);
        EXPECT_EQ(Compare(a, b, 0).largest, 0.0f);
    }
    EXPECT_EQ(paths->cachedRasterCount(), 1u) << "an upright picture is drawn from its raster";
}

// The rasters kept of pictures that stay put.
class TurnedRasterTest : public TurnedPictureTest {
protected:
    void SetUp() override {
        TurnedPictureTest::SetUp();
        cache.SetBudget(Detail::TurnedRasterCache::kDefaultBudget);
    }
    void TearDown() override {
        cache.SetBudget(Detail::TurnedRasterCache::kDefaultBudget);
        TurnedPictureTest::TearDown();
    }
    Detail::TurnedRasterCache& cache = Detail::TurnedRasterCache::Shared();
};

TEST_F(TurnedRasterTest, APictureThatStaysPutIsKeptAtItsSecondDrawingAndCopiedLikeItsPaths) {
    struct Case {
        const char* what;
        std::string_view svg;
        SpriteDrawOptions options;
    } cases[] = {
        {"a piece", kPiece, {}},
        {"a niche", kNiche, {}},
        {"a fading piece with a thick outline", kThickPiece, {.tint = {1, 1, 1, 0.4f}}},
        {"a tinted piece", kPiece, {.tint = {0.5f, 0.6f, 0.7f, 0.8f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprite = SvgSprite(c.svg);
        const size_t before = cache.count();
        RenderTexture paths(kSide, kSide), first(kSide, kSide), copied(kSide, kSide);
        Draw(paths, *sprite, 23.4f, c.options, {120.3f, 119.6f});
        EXPECT_EQ(cache.count(), before) << "drawn once: nothing kept";
        Draw(first, *sprite, 23.4f, c.options, {120.3f, 119.6f});
        EXPECT_EQ(cache.count(), before + 1) << "drawn again at the same place: kept";
        Draw(copied, *sprite, 23.4f, c.options, {120.3f, 119.6f});
        EXPECT_EQ(cache.count(), before + 1);
        // The copy is the paths' own picture, to rounding: same sub-pixel placement, no resampling.
        EXPECT_LE(Compare(first, paths, 0).largest, 1.5f / 255.0f);
        EXPECT_LE(Compare(copied, paths, 0).largest, 1.5f / 255.0f);
        EXPECT_EQ(sprite->cachedRasterCount(), 0u) << "no upright raster was made";

        // A move by whole pixels copies the same raster, moved.
        RenderTexture moved(kSide, kSide), movedPaths(kSide, kSide);
        Draw(moved, *sprite, 23.4f, c.options, {120.3f + 7, 119.6f - 3});
        EXPECT_EQ(cache.count(), before + 1);
        int mismatches = 0;
        for (int y = 20; y < kSide - 20; ++y)
            for (int x = 20; x < kSide - 20; ++x)
                mismatches += RenderTest::Near(moved.GetPixel(x + 7, y - 3), copied.GetPixel(x, y)) ? 0 : 1;
        EXPECT_EQ(mismatches, 0);
        sprite.reset();
        EXPECT_EQ(cache.count(), before) << "the picture's rasters go with it";
    }
}

TEST_F(TurnedRasterTest, APictureTurningEveryFrameKeepsNothing) {
    auto sprite = SvgSprite(kPiece);
    const size_t before = cache.count(), bytes = cache.bytes();
    RenderTexture target(kSide, kSide);
    for (int frame = 0; frame < 30; ++frame)
        Draw(target, *sprite, 10.0f + 1.5f * static_cast<float>(frame));
    EXPECT_EQ(cache.count(), before);
    EXPECT_EQ(cache.bytes(), bytes);
}

TEST_F(TurnedRasterTest, TheBudgetBoundsTheRastersAndAFullFrameKeepsWhatItUses) {
    // Three pieces that stay put, with room for about two of their rasters.
    std::shared_ptr<Sprite> sprites[3] = {SvgSprite(kPiece), SvgSprite(kNiche), SvgSprite(kThickPiece)};
    RenderTexture target(kSide, kSide);
    auto frame = [&] {
        Painter p(target);
        p.Clear(ColorRGBA::White());
        for (int i = 0; i < 3; ++i) {
            p.PushTransform();
            p.Translate({120, 120});
            p.Rotate(20.0f + 40.0f * static_cast<float>(i));
            p.DrawSprite(*sprites[i], {-100, -100, 200, 200});
            p.PopTransform();
        }
    };
    frame();
    frame();
    ASSERT_EQ(cache.count(), 3u) << "all three kept under the default budget (and nothing else is)";
    const size_t one = cache.bytes() / 3; // the three rasters are of one size
    cache.SetBudget(2 * one + one / 2);
    EXPECT_EQ(cache.count(), 2u) << "lowering the budget drops the least recently used";
    EXPECT_LE(cache.bytes(), cache.budget());
    const uint64_t made = cache.made();
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(cache.count(), 2u);
        EXPECT_LE(cache.bytes(), cache.budget());
    }
    EXPECT_EQ(cache.made(), made) << "no raster made again: the kept two stay, the third is drawn as paths";
    cache.SetBudget(0);
    EXPECT_EQ(cache.count(), 0u);
    frame();
    frame();
    EXPECT_EQ(cache.count(), 0u) << "no budget, nothing kept: every picture is drawn as paths";
}

} // namespace
} // namespace Engine
