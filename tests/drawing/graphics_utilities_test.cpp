// GraphicsUtilities: black-and-white cleaning on the byte scale, read-back of render textures and
// sprites, PNG and JPEG bytes (the JPEG starts with the JFIF segment the export's header block
// covers), atomic saving, and loading of missing, damaged and good files.

#include "drawing/graphics_utilities.h"

#include "export_test_support.h"

#include "engine/render/image_codec.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"

using namespace Engine;
using namespace Orvale::ExportTest;
using Orvale::Utilities::GraphicsUtilities;

namespace {

// Adds only a suite name; the fixture gives each test its own scratch folder, named after the
// process and the test.
class GraphicsUtilitiesTest : public ExportFixture {};

TEST_F(GraphicsUtilitiesTest, CleaningMakesAPixelWhiteOnlyWhenAllThreeChannelsReachTheThreshold) {
    struct Case {
        std::array<uint8_t, 4> pixel;
        int threshold;
        bool white;
    };
    const Case cases[] = {
        {{128, 200, 255, 255}, 128, true},  // every channel at or above 128
        {{127, 255, 255, 255}, 128, false}, // red one below
        {{255, 127, 255, 255}, 128, false}, // green one below
        {{255, 255, 127, 255}, 128, false}, // blue one below
        {{128, 128, 128, 0}, 128, true},    // alpha is not looked at, and comes out opaque
        {{0, 0, 0, 255}, 0, true},          // threshold 0: everything is white
        {{254, 254, 254, 255}, 255, false}, // the byte scale: 254 is below 255
        {{255, 255, 255, 10}, 255, true},
        {{1, 1, 1, 255}, 1, true},          // not the 0 … 1 scale: 1 reaches 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2])
                                          << " at " << c.threshold);
        for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
            // Two equal pixels, so that a loop which stops early or advances by the wrong pixel
            // size leaves the second one wrong.
            Texture t(2, 1, format);
            std::span<uint8_t> px = t.MutablePixels();
            // The second pixel starts at byte 4 for RGBA32 and at byte 3 for RGB24. In RGB24 the
            // case's alpha is never copied, yet the read-back below still has to report 255.
            const int n = BytesPerPixel(format);
            for (int i = 0; i < 2; ++i)
                std::copy_n(c.pixel.begin(), n, px.begin() + i * n);
            GraphicsUtilities::CleanBlackAndWhiteTexture(&t, c.threshold);
            const uint8_t v = c.white ? 255 : 0;
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(t.GetPixel32(x, 0), (std::array<uint8_t, 4>{v, v, v, 255}));
        }
    }
    GraphicsUtilities::CleanBlackAndWhiteTexture(nullptr, 128);
    // The capture is not cleared after the loop, so a count of 1 also says that none of the valid
    // textures logged this error.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[GraphicsUtilities] CleanBlackAndWhiteTexture"), 1);
}

TEST_F(GraphicsUtilitiesTest, RenderTexturesAndSpritesReadBackIntoNewTextures) {
    RenderTexture rt(8, 4);
    {
        // The inner block ends the painter's life before the target is read back.
        Painter p(rt);
        p.Clear(ColorRGBA::FromBytes(10, 20, 30));
        p.FillRect({0, 0, 2, 2}, ColorRGBA::FromBytes(250, 0, 0));
    }
    RenderTexture other(1, 1);
    // A different target is made active first, so a read-back that switches targets without
    // restoring the old one is caught below.
    RenderTexture::SetActive(&other);
    auto t = GraphicsUtilities::GetImageTexture2D(&rt);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), &other); // the active render texture is kept
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 4);
    EXPECT_EQ(t->format(), TextureFormat::RGBA32);
    // (0, 0) lies in the 2 × 2 red block and (7, 3) is the far corner of the background. A
    // vertically flipped copy would show the background at (0, 0).
    EXPECT_EQ(t->GetPixel32(0, 0), (std::array<uint8_t, 4>{250, 0, 0, 255}));
    EXPECT_EQ(t->GetPixel32(7, 3), (std::array<uint8_t, 4>{10, 20, 30, 255}));
    // `other` is a local, so the active pointer must be reset before the test ends or it would
    // outlive its target.
    RenderTexture::SetActive(nullptr);

    // A sprite over the top-left 3 × 2 block (a fractional size is cut toward zero).
    auto source = std::make_shared<Texture>(4, 4);
    // Each texel gets its own colour, at most 3 * 60 = 180 and so within a byte. A shifted or
    // flipped block therefore cannot match.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source->SetPixel(x, y, ColorRGBA::FromBytes(static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 7));
    // Cutting gives 3 × 2, while rounding 3.7 would give a width of 4, so the width check tells
    // the two apart.
    auto sprite = Sprite::Create(source, SpriteDef{.rect = {0, 0, 3.7f, 2.2f}});
    ASSERT_NE(sprite, nullptr);
    auto s = GraphicsUtilities::GetImageTexture2D(sprite.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 3);
    EXPECT_EQ(s->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s->GetPixel32(x, y), source->GetPixel32(x, y));

    // The casts choose the overload; a bare nullptr would fit several of them. A null source gives
    // a null texture here and a result that tests false from the byte functions.
    EXPECT_EQ(GraphicsUtilities::GetImageTexture2D(static_cast<const RenderTexture*>(nullptr)), nullptr);
    EXPECT_EQ(GraphicsUtilities::GetImageTexture2D(static_cast<const Sprite*>(nullptr)), nullptr);
    EXPECT_FALSE(GraphicsUtilities::GetImageBytes(static_cast<const Texture*>(nullptr)));
    EXPECT_FALSE(GraphicsUtilities::GetJpegImageBytes(static_cast<const RenderTexture*>(nullptr)));
}

TEST_F(GraphicsUtilitiesTest, JpegBytesBeginWithSoiAndASixteenByteJfifSegment) {
    Texture t(64, 48, TextureFormat::RGB24);
    t.Fill(ColorRGBA::FromBytes(200, 120, 40));
    auto jpeg = GraphicsUtilities::GetJpegImageBytes(&t);
    ASSERT_TRUE(jpeg);
    // Guards the reads of the first 11 bytes and of index 20 below.
    ASSERT_GT(jpeg->size(), 20u);
    // SOI, APP0 of length 16, "JFIF\0": exactly what the 20-byte header block overwrites.
    const std::vector<uint8_t> start(jpeg->begin(), jpeg->begin() + 11);
    // 0x00 0x10 is a big-endian length of 16 that counts its own two bytes. With 2 bytes of SOI
    // and 2 of marker before it, the segment ends after 2 + 2 + 16 = 20 bytes, so the next marker
    // is at index 20.
    EXPECT_EQ(start, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}));
    EXPECT_EQ((*jpeg)[20], 0xFF); // the next segment's marker follows right after
    const JpegInfo info = ReadJpeg(*jpeg);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    // JPEG is lossy, so the red value 200 is compared with a tolerance of 4 instead of exactly.
    EXPECT_NEAR(info.rgb[0], 200, 4);

    auto png = GraphicsUtilities::GetImageBytes(&t);
    ASSERT_TRUE(png);
    EXPECT_EQ((std::vector<uint8_t>(png->begin(), png->begin() + 4)), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST_F(GraphicsUtilitiesTest, SavingMakesTheFolderAndLoadingRefusesMissingAndDamagedFiles) {
    Texture t(5, 3);
    t.Fill(ColorRGBA::FromBytes(0, 128, 255));
    // Holds the same picture as `t`, so the texture and render texture overloads of the save
    // functions can share their expectations.
    RenderTexture rt(5, 3);
    {
        Painter p(rt);
        p.Clear(ColorRGBA::FromBytes(0, 128, 255));
    }
    // Neither folder exists yet, so the save has to create two levels.
    const auto png = scratch / "new" / "deeper" / "picture.png";
    ASSERT_TRUE(GraphicsUtilities::SaveImage(&rt, png));
    auto back = GraphicsUtilities::LoadImage(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 5);
    // The last pixel of a 5 × 3 picture. PNG is lossless, so the colour must come back exactly.
    EXPECT_EQ(back->GetPixel32(4, 2), (std::array<uint8_t, 4>{0, 128, 255, 255}));

    const auto jpg = scratch / "picture.jpg";
    ASSERT_TRUE(GraphicsUtilities::SaveJpegImage(&t, jpg));
    EXPECT_TRUE(ReadJpeg(ReadFile(jpg)).valid);
    // Saves over the file written just before, so replacing an existing picture is covered as
    // well.
    ASSERT_TRUE(GraphicsUtilities::SaveJpegImage(&rt, jpg));
    ASSERT_NE(GraphicsUtilities::LoadImage(jpg), nullptr);

    // Half of a real JPEG keeps a correct beginning, so the file passes a look at its first bytes
    // and fails only because the data ends too early.
    std::vector<uint8_t> truncated = ReadFile(jpg);
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"noise.png", "\x89PNG\r\n\x1a\nnot really a picture", "is not a picture"},
        {"half.jpg", std::string(truncated.begin(), truncated.end()), "is not a picture"},
        {"text.jpg", "hello", "is not a picture"},
        {"empty.png", "", "is not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each file, so the single error counted below belongs to this one.
        Log::ClearCapture();
        EXPECT_EQ(GraphicsUtilities::LoadImage(Write(c.name, c.bytes)), nullptr);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.why), 1);
    }
    Log::ClearCapture();
    EXPECT_EQ(GraphicsUtilities::LoadImage(scratch / "missing.png"), nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "LoadImage: no file"), 1);
    EXPECT_EQ(GraphicsUtilities::LoadImage(scratch), nullptr); // a folder is no file

    // A failed save (the folder's place is taken by a file) leaves nothing half-written behind.
    Write("blocker", "x");
    // "blocker" is a plain file, so no folder can be made at that path.
    EXPECT_FALSE(GraphicsUtilities::SaveImage(&rt, scratch / "blocker" / "p.png"));
    // Empty image bytes are refused outright, without leaving an empty file at the target.
    EXPECT_FALSE(GraphicsUtilities::SaveImage(Orvale::Utilities::ImageBytes{}, scratch / "none.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "none.png"));
}

} // namespace
