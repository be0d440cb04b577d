/*
 * Builds sprites from SVG text held in memory and from a PNG encoded on the spot, then checks
 * their size, rect, pivot, kept rasters and errors. The loaders return a result that has to pass
 * ok() before it is read; the first dereference gives the sprite handle and the second the sprite.
 * Every test starts with an empty log capture from the fixture, so Errors() counts what that test
 * caused, and loops that count per case clear it again themselves.
 */
#include "engine/render/sprite.h"

#include "engine/render/image_codec.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Engine {
namespace {

using RenderTest::Near;

class SpriteTest : public RenderTest::RenderFixture {};

// The span borrows the characters and copies nothing, so the text must outlive every use of it.
// Literals and named strings are passed here for that reason.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Left half red, right half blue; 100 × 50 pixels of its own.
constexpr std::string_view kHalvesSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"
    viewBox="0 0 100 50"><rect x="0" y="0" width="50" height="50" fill="#ff0000"/>
    <rect x="50" y="0" width="50" height="50" fill="#0000ff"/></svg>)";

TEST_F(SpriteTest, SvgIsRasterisedAtEachSizeAskedAndKeptPerSize) {
    auto sprite = Sprite::FromSvg(Bytes(kHalvesSvg), SpriteDef{.name = "halves"});
    ASSERT_TRUE(sprite.ok()) << sprite.error();
    const Sprite& s = **sprite;
    EXPECT_TRUE(s.isVector());
    EXPECT_EQ(s.PixelSize(), (Vec2{100, 50}));
    EXPECT_EQ(s.name(), "halves");

    struct Case {
        int w, h;
    };
    // Both sizes keep the 2:1 shape of the drawing, so the colours meet at half the width.
    // Sampling at one tenth and nine tenths (x = 4 and 36 for width 40, where the edge is at 20)
    // stays clear of blended edge pixels.
    for (Case c : {Case{40, 20}, Case{240, 120}}) {
        auto raster = s.RasterAt(c.w, c.h);
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->width(), c.w);
        EXPECT_EQ(raster->height(), c.h);
        EXPECT_TRUE(Near(raster->GetPixel(c.w / 10, c.h / 2), ColorRGBA::Red())) << c.w;
        EXPECT_TRUE(Near(raster->GetPixel(c.w * 9 / 10, c.h / 2), ColorRGBA::Blue())) << c.w;
    }
    // One raster is kept for each of the two sizes. Asking for 40 × 20 again must return the same
    // object and leave the count at two.
    EXPECT_EQ(s.cachedRasterCount(), 2u);
    EXPECT_EQ(s.RasterAt(40, 20), s.RasterAt(40, 20)) << "a kept size is not drawn again";
    EXPECT_EQ(s.cachedRasterCount(), 2u);
    EXPECT_EQ(s.texture()->width(), 100) << "the texture of an SVG sprite is its own size";
}

TEST_F(SpriteTest, SvgRasterCacheKeepsTheMostRecentSizes) {
    auto sprite = Sprite::FromSvg(Bytes(kHalvesSvg));
    ASSERT_TRUE(sprite.ok());
    // Every width is new, so no request can be met by a kept raster. Going three past the limit
    // forces old ones out, and the count must stay at the limit.
    for (int i = 0; i < static_cast<int>(Sprite::kMaxVectorRasters) + 3; ++i) {
        (*sprite)->RasterAt(10 + i, 10);
    }
    EXPECT_EQ((*sprite)->cachedRasterCount(), Sprite::kMaxVectorRasters);
}

TEST_F(SpriteTest, SvgWithoutSizeUsesItsViewBox) {
    auto sprite = Sprite::FromSvg(Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 60"/>)"));
    ASSERT_TRUE(sprite.ok()) << sprite.error();
    EXPECT_EQ((*sprite)->PixelSize(), (Vec2{30, 60}));
}

TEST_F(SpriteTest, BadSvgIsAnError) {
    for (std::string_view bad :
         {std::string_view(""), std::string_view("<svg"), std::string_view("not svg at all")}) {
        // Without this the count would run on from case to case and the check for exactly one
        // error would fail on the second input.
        Log::ClearCapture();
        auto sprite = Sprite::FromSvg(Bytes(bad));
        EXPECT_FALSE(sprite.ok()) << "'" << bad << "'";
        EXPECT_EQ(Errors(), 1);
    }
}

TEST_F(SpriteTest, AnSvgThatNamesAnythingOutsideItselfIsRefused) {
    // Before, these loaded without a word and librsvg was left to decide what to open.
    const std::string open =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
        xmlns:xi="http://www.w3.org/2001/XInclude" width="10" height="10">)svg";
    // The body is placed between the opening and closing svg tags, so a case holds just the
    // element under test.
    struct Case {
        const char* what;
        std::string body;
        bool refused;
    } cases[] = {
        {"a file URL", R"svg(<image href="file:///etc/passwd" width="10" height="10"/>)svg", true},
        {"an absolute path", R"svg(<image xlink:href="/etc/hostname" width="10" height="10"/>)svg", true},
        {"a path that climbs out", R"svg(<image href = '../../secret.png' width="10" height="10"/>)svg",
         true},
        {"a web address", R"svg(<image href="http://example.invalid/a.png" width="10" height="10"/>)svg",
         true},
        {"an XInclude", R"svg(<xi:include href="/etc/passwd" parse="text"/>)svg", true},
        {"a url() in a style", R"svg(<rect width="10" height="10" style="fill: url('/etc/x.svg#g')"/>)svg",
         true},
        {"an escaped reference", R"svg(<image href="&#x2F;etc/passwd" width="10" height="10"/>)svg", true},
        {"a style sheet import", R"svg(<style>@import "/etc/x.css";</style>)svg", true},
        {"a reference inside itself", R"svg(<defs><linearGradient id="g"/></defs>
            <rect width="10" height="10" fill="url(#g)"/><use href="#g"/>)svg",
         false},
        {"a data URL", R"svg(<image href="data:image/png;base64,iVBORw0KGgo=" width="1" height="1"/>)svg",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::ClearCapture();
        const std::string svg = open + c.body + "</svg>";
        auto sprite = Sprite::FromSvg(Bytes(svg));
        EXPECT_EQ(!sprite.ok(), c.refused);
        // The message is checked as well as the result, which tells a refusal from a plain parse
        // failure. Accepted cases must not log it at all.
        EXPECT_EQ(Errors("a sprite may read nothing outside the assets folder"), c.refused ? 1 : 0);
    }
    // A DOCTYPE has to stand before the root element, so this case cannot go through the table,
    // which only fills the inside of the root.
    const std::string entity =
        R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]>)svg" + open +
        "<text>&x;</text></svg>";
    EXPECT_FALSE(Sprite::FromSvg(Bytes(entity)).ok()) << "an external entity";
}

TEST_F(SpriteTest, BitmapSpriteTakesItsRectAndPivotFromTheDefinition) {
    Texture t(8, 4, TextureFormat::RGBA32);
    t.Fill(ColorRGBA::Green());
    auto png = EncodePng(t);
    ASSERT_TRUE(png.ok());

    // With no definition the sprite covers the whole 8 × 4 texture, turns about its centre and has
    // 100 pixels per unit.
    auto whole = Sprite::FromImageBytes(*png);
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_FALSE((*whole)->isVector());
    EXPECT_EQ((*whole)->rect(), (Rect{0, 0, 8, 4}));
    EXPECT_EQ((*whole)->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ((*whole)->pixelsPerUnit(), 100);

    // The rect starts at x = 6 and asks for 5 pixels, but the texture ends at 8, so 2 remain.
    // Vertically 1 + 2 = 3 lies within 4, so the height is kept.
    auto part =
        Sprite::FromImageBytes(*png, SpriteDef{.rect = {6, 1, 5, 2}, .pivot = {0, 1}, .pixelsPerUnit = 32});
    ASSERT_TRUE(part.ok());
    EXPECT_EQ((*part)->rect(), (Rect{6, 1, 2, 2})) << "the rect is cut at the texture's edge";
    // The size follows the cut rect, not the texture or the rect asked for.
    EXPECT_EQ((*part)->PixelSize(), (Vec2{2, 2}));
    EXPECT_EQ((*part)->pivot(), (Vec2{0, 1}));
    EXPECT_EQ((*part)->pixelsPerUnit(), 32);
    EXPECT_EQ((*part)->RasterAt(99, 99), (*part)->texture()) << "a bitmap has one picture";

    // Undecodable bytes and a missing file both come back as a failed result.
    EXPECT_FALSE(Sprite::FromImageBytes(Bytes("nope")).ok());
    EXPECT_FALSE(Sprite::FromImageFile("/nonexistent/picture.png").ok());
}

} // namespace
} // namespace Engine
