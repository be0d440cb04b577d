/*
 * Checks pixel storage on two sides: Texture, a plain byte buffer with a version number, and
 * RenderTexture, which is drawn to through a Painter and read back as bytes. Each Painter sits in
 * its own block so that it is gone before the pixels are read. The byte offsets in the checks
 * follow from rows stored top first with no padding, at 3 or 4 bytes a pixel.
 */
#include "engine/render/texture.h"

#include "engine/render/painter.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace Engine {
namespace {

using RenderTest::Near;

class TextureTest : public RenderTest::RenderFixture {};

TEST_F(TextureTest, PixelsAreTopRowFirstAndSetPixelsChecksTheSize) {
    Texture t(3, 2, TextureFormat::RGB24);
    EXPECT_EQ(t.stride(), 9);
    ASSERT_EQ(t.pixels().size(), 18u);
    t.SetPixel(2, 1, ColorRGBA::FromBytes(10, 20, 30));
    // Row 1 starts at byte 9 and pixel 2 lies 6 bytes further, so red is byte 15 and blue byte 17,
    // the last of the buffer.
    EXPECT_EQ(t.pixels()[9 + 6], 10);
    EXPECT_EQ(t.pixels()[9 + 8], 30);
    EXPECT_EQ(t.GetPixel32(2, 1), (std::array<uint8_t, 4>{10, 20, 30, 255}));
    EXPECT_EQ(t.GetPixel32(99, 99), t.GetPixel32(2, 1)) << "coordinates clamp to the edge";

    const uint64_t before = t.version();
    // The buffer needs 18 bytes. A wrong length is refused whole, with one logged error and the
    // version left alone.
    EXPECT_FALSE(t.SetPixels(std::vector<uint8_t>(5)));
    EXPECT_EQ(Errors("SetPixels"), 1);
    EXPECT_EQ(t.version(), before) << "a refused write changes nothing";
    EXPECT_TRUE(t.SetPixels(std::vector<uint8_t>(18, 7)));
    EXPECT_GT(t.version(), before);
}

TEST_F(TextureTest, TakingThePixelsLeavesAnEmptyTextureThatStillWorks) {
    Texture t(2, 2, TextureFormat::RGBA32);
    t.SetPixel(1, 1, ColorRGBA::FromBytes(1, 2, 3, 4));
    const uint64_t before = t.version();
    const std::vector<uint8_t> bytes = t.TakePixels();
    ASSERT_EQ(bytes.size(), 16u);
    // Pixel (1, 1) is the fourth of four, so its bytes are 12 to 15.
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[15], 4);
    EXPECT_EQ(t.width(), 0);
    EXPECT_EQ(t.height(), 0);
    EXPECT_TRUE(t.pixels().empty());
    EXPECT_GT(t.version(), before) << "drawing caches must not keep the old picture";
    EXPECT_EQ(t.GetPixel(0, 0).a, 0) << "an empty texture reads as clear";
    t.SetPixel(0, 0, ColorRGBA::White()); // ignored, no crash
}

TEST_F(TextureTest, OutOfRangeSizesGiveEmptyTexturesAndAnError) {
    // One past the largest side is enough to be refused. A constructor has no result to return, so
    // the failure shows as an empty texture and a logged error.
    Texture t(kMaxTextureSide + 1, 4);
    EXPECT_EQ(t.width(), 0);
    EXPECT_TRUE(t.pixels().empty());
    EXPECT_EQ(Errors("out of range"), 1);
    EXPECT_EQ(t.GetPixel(0, 0), ColorRGBA::Clear());

    // 2 × 2 pixels of 4 bytes need 16, and one byte is missing. Here the error travels in the
    // result, with the expected size in its text.
    auto bad = Texture::FromPixels(2, 2, TextureFormat::RGBA32, std::vector<uint8_t>(15));
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("expected 16"), std::string::npos);
}

TEST_F(TextureTest, ReadBackGivesKnownPatternInBothFormats) {
    RenderTexture rt(4, 3);
    {
        Painter p(rt);
        p.Clear(ColorRGBA::Clear());
        p.FillRect({0, 0, 4, 1}, ColorRGBA::FromBytes(255, 0, 0));
        p.FillRect({0, 2, 4, 1}, ColorRGBA::FromBytes(0, 0, 255));
        p.FillRect({3, 1, 1, 1}, ColorRGBA::FromBytes(10, 200, 30));
    }
    const std::vector<uint8_t> rgb = rt.ReadPixels(TextureFormat::RGB24);
    const std::vector<uint8_t> rgba = rt.ReadPixels(TextureFormat::RGBA32);
    ASSERT_EQ(rgb.size(), 4u * 3 * 3);
    ASSERT_EQ(rgba.size(), 4u * 3 * 4);
    // Top row red, middle row clear except a green-ish last pixel, bottom row blue.
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{255, 0, 0}));
    // With 16 bytes to a row, the middle row starts at byte 16, and its first pixel was never
    // painted.
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + 16, rgba.begin() + 20)),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    // In RGB24 a row is 12 bytes, so the last pixel of the middle row is at 12 + 9 = 21. In RGBA32
    // the same pixel is at 16 + 12 = 28.
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin() + 12 + 9, rgb.begin() + 24)),
              (std::vector<uint8_t>{10, 200, 30}));
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + 16 + 12, rgba.begin() + 32)),
              (std::vector<uint8_t>{10, 200, 30, 255}));
    EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{0, 0, 255}));
}

TEST_F(TextureTest, SemiTransparentPixelsReadBackStraight) {
    struct Case {
        uint8_t r, g, b, a;
        int tolerance; // premultiplied storage loses precision as alpha falls
    };
    // The tolerances come from the round trip: red 37 at alpha 64 is stored as 37 × 64 / 255,
    // about 9, and comes back as 9 × 255 / 64, about 36.
    const Case cases[] = {
        {200, 100, 50, 255, 0}, {200, 100, 50, 200, 1}, {255, 128, 1, 128, 2},
        {37, 250, 90, 64, 4},   {255, 255, 255, 17, 8}, {90, 60, 30, 0, 0},
    };
    for (const Case& c : cases) {
        RenderTexture rt(5, 1);
        {
            Painter p(rt);
            p.Clear(ColorRGBA::FromBytes(c.r, c.g, c.b, c.a));
        }
        const std::vector<uint8_t> rgba = rt.ReadPixels(TextureFormat::RGBA32);
        const std::vector<uint8_t> rgb = rt.ReadPixels(TextureFormat::RGB24);
        // At alpha 0 the stored colour is zero whatever was painted, so nothing can be recovered
        // and black is expected.
        const int want[4] = {c.a == 0 ? 0 : c.r, c.a == 0 ? 0 : c.g, c.a == 0 ? 0 : c.b, c.a};
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_NEAR(rgba[4 * 4 + ch], want[ch], c.tolerance) << "alpha " << int(c.a) << " channel " << ch;
            if (ch < 3) {
                // Compared exactly, because both formats must undo the premultiplication in the
                // same way; any difference would be more than rounding.
                EXPECT_EQ(rgb[4 * 3 + ch], rgba[4 * 4 + ch]) << "RGB24 is RGBA32 without alpha";
            }
        }
    }
}

TEST_F(TextureTest, OpaqueFastPathMatchesThePerPixelPath) {
    // Opaque rows go through packed (and, where the CPU has them, 16-pixel vector) conversions;
    // widths around those block sizes exercise each tail. Row 1 has one transparent pixel, so it
    // takes the per-pixel path after the fast one has given up on it.
    for (int width : {1, 3, 4, 7, 13, 16, 21, 37}) {
        RenderTexture rt(width, 3);
        // Neighbouring pixels differ by 19, so a read shifted by one pixel shows up, and each
        // channel is computed differently, so swapped channels do too. The cast wraps the value: x
        // = 14 gives 271, stored as 15.
        auto colour = [](int x) {
            const auto v = static_cast<uint8_t>(x * 19 + 5);
            return std::array<uint8_t, 4>{v, uint8_t(255 - v), uint8_t(v / 2), 255};
        };
        // The pixel left clear in row 1. At width 1 it is the whole row; at width 16 it is pixel
        // 8, in the middle of a block.
        const int hole = width / 2;
        {
            Painter p(rt);
            p.Clear(ColorRGBA::Clear());
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (x != hole || y != 1) {
                        const auto c = colour(x);
                        p.FillRect({float(x), float(y), 1, 1}, ColorRGBA::FromBytes(c[0], c[1], c[2]));
                    }
                }
            }
        }
        for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
            const Texture t = rt.ToTexture(format);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::array<uint8_t, 4> want = colour(x);
                    if (x == hole && y == 1) {
                        // The clear pixel reads as black in both formats, but RGB24 stores no
                        // alpha and so reports 255.
                        want = {0, 0, 0, uint8_t(format == TextureFormat::RGB24 ? 255 : 0)};
                    }
                    EXPECT_EQ(t.GetPixel32(x, y), want)
                        << "width " << width << " at " << x << "," << y << " format " << int(format);
                }
            }
        }
    }
}

TEST_F(TextureTest, ReadPixelsCopiesFromTheActiveRenderTexture) {
    Texture t(4, 4, TextureFormat::RGBA32);
    // With no active render texture the call returns false and logs one error.
    EXPECT_FALSE(t.ReadPixels({0, 0, 4, 4}, 0, 0));
    EXPECT_EQ(Errors("no render texture is active"), 1);

    {
        RenderTexture rt(3, 3);
        {
            Painter p(rt);
            p.Clear(ColorRGBA::FromBytes(0, 255, 0));
            p.FillRect({2, 2, 1, 1}, ColorRGBA::FromBytes(255, 0, 0));
        }
        RenderTexture::SetActive(&rt);
        // The block at (1, 1) of size 3 × 3 reaches past the source; only its inside is copied,
        // to (2, 2) of the texture, whose own edge cuts it again.
        EXPECT_TRUE(t.ReadPixels({1, 1, 3, 3}, 2, 2));
        // The source is 3 × 3, so only its pixels from (1, 1) to (2, 2) lie in the block. Source
        // (1, 1) lands on (2, 2) and is green; source (2, 2), the red one, lands on (3, 3).
        EXPECT_TRUE(Near(t.GetPixel(2, 2), ColorRGBA::Green()));
        EXPECT_TRUE(Near(t.GetPixel(3, 3), ColorRGBA::Red()));
        // Pixels outside the copied block keep what they had.
        EXPECT_EQ(t.GetPixel(1, 1), ColorRGBA::Clear());
        EXPECT_EQ(RenderTexture::GetActive(), &rt);
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "destroying the active render texture empties the slot";
}

TEST_F(TextureTest, DrawingCacheFollowsPixelChanges) {
    Texture t(2, 1, TextureFormat::RGBA32);
    t.Fill(ColorRGBA::Red());
    RenderTexture rt(2, 1);
    {
        Painter p(rt);
        p.DrawTexture(t, {0, 0, 2, 1});
    }
    EXPECT_TRUE(Near(rt.GetPixel(0, 0), ColorRGBA::Red()));
    // The texture has already been drawn once, so a copy kept for drawing would still be red. The
    // second draw must notice the write, with no call in between to announce it.
    t.SetPixel(0, 0, ColorRGBA::Blue());
    {
        Painter p(rt);
        p.DrawTexture(t, {0, 0, 2, 1});
    }
    EXPECT_TRUE(Near(rt.GetPixel(0, 0), ColorRGBA::Blue())) << "a changed texture is drawn afresh";
}

} // namespace
} // namespace Engine
