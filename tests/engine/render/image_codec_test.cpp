#include "engine/render/image_codec.h"

#include "engine/render/painter.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
namespace {

class ImageCodecTest : public RenderTest::RenderFixture {};

Texture Gradient(int w, int h, TextureFormat format) {
    Texture t(w, h, format);
    auto px = t.MutablePixels();
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * bpp;
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x + y) * 2);
            if (bpp == 4) {
                p[3] = static_cast<uint8_t>((x * 7 + y * 3) & 0xff);
            }
        }
    }
    return t;
}

double MeanAbsDifference(const Texture& a, const Texture& b) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            auto p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            for (int c = 0; c < 3; ++c, ++n) {
                sum += std::abs(p[c] - q[c]);
            }
        }
    }
    return sum / n;
}

uint32_t Crc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(static_cast<uint8_t>(v >> s));
    }
}

// A PNG signature and a well-formed IHDR chunk (valid CRC) declaring width × height, nothing else.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    PutBigEndian(chunk, width);
    PutBigEndian(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    PutBigEndian(out, 13);
    out.insert(out.end(), chunk.begin(), chunk.end());
    PutBigEndian(out, Crc32(chunk.data(), chunk.size()));
    return out;
}

std::vector<uint8_t> SmallJpeg() {
    return EncodeJpeg(Gradient(16, 16, TextureFormat::RGB24)).value();
}

std::vector<uint8_t> SmallPng() {
    return EncodePng(Gradient(16, 16, TextureFormat::RGBA32)).value();
}

// The JPEG with its frame header's height and width set to 65535 × 65535.
std::vector<uint8_t> JpegDeclaringHugeSize() {
    std::vector<uint8_t> j = SmallJpeg();
    for (size_t i = 0; i + 9 < j.size(); ++i) {
        if (j[i] == 0xff && j[i + 1] == 0xc0) {
            j[i + 5] = j[i + 6] = j[i + 7] = j[i + 8] = 0xff;
            break;
        }
    }
    return j;
}

std::vector<uint8_t> Half(std::vector<uint8_t> v) {
    v.resize(v.size() / 2);
    return v;
}

std::vector<uint8_t> WithFlippedByte(std::vector<uint8_t> v, size_t fromEnd) {
    v[v.size() - fromEnd] ^= 0x5a;
    return v;
}

TEST_F(ImageCodecTest, PngRoundTripIsExact) {
    for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        const Texture original = Gradient(33, 17, format);
        auto png = EncodePng(original);
        ASSERT_TRUE(png.ok()) << png.error();
        auto decoded = DecodePng(*png);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->width(), 33);
        EXPECT_EQ(decoded->height(), 17);
        EXPECT_EQ(decoded->format(), TextureFormat::RGBA32);
        EXPECT_EQ(decoded->pixels(), original.ConvertedPixels(TextureFormat::RGBA32));
    }
}

TEST_F(ImageCodecTest, JpegRoundTripIsClose) {
    const Texture original = Gradient(64, 48, TextureFormat::RGB24);
    for (int quality : {75, 95}) {
        auto jpeg = EncodeJpeg(original, JpegOptions{quality});
        ASSERT_TRUE(jpeg.ok()) << jpeg.error();
        auto decoded = DecodeJpeg(*jpeg);
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        ASSERT_EQ(decoded->width(), 64);
        ASSERT_EQ(decoded->height(), 48);
        EXPECT_LT(MeanAbsDifference(original, *decoded), quality == 95 ? 1.5 : 3.0) << "quality " << quality;
    }
    auto rgba = EncodeJpeg(Gradient(64, 48, TextureFormat::RGBA32));
    ASSERT_TRUE(rgba.ok());
    EXPECT_EQ(*rgba, *EncodeJpeg(original)) << "alpha is ignored; the colour bytes are the same";
}

TEST_F(ImageCodecTest, JpegStartsWithSoiAndTheSixteenByteJfifSegment) {
    // The picture export writes its 300 DPI header block over exactly these first 20 bytes.
    const std::vector<uint8_t> j = SmallJpeg();
    ASSERT_GE(j.size(), 20u);
    const uint8_t head[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    EXPECT_EQ(std::memcmp(j.data(), head, sizeof head), 0);
    EXPECT_EQ(j[20], 0xff) << "the next segment begins right after the JFIF segment";
}

TEST_F(ImageCodecTest, RenderTextureEncodesLikeItsReadBack) {
    for (bool opaque : {true, false}) {
        RenderTexture rt(40, 30);
        {
            Painter p(rt);
            p.Clear(opaque ? ColorRGBA::FromBytes(20, 90, 200) : ColorRGBA::FromBytes(20, 90, 200, 128));
            p.FillRect({5, 5, 20, 10}, ColorRGBA::FromBytes(250, 200, 0));
        }
        auto direct = EncodeJpeg(rt);
        auto viaReadBack = EncodeJpeg(rt.ReadPixels(TextureFormat::RGB24), 40, 30, TextureFormat::RGB24);
        ASSERT_TRUE(direct.ok() && viaReadBack.ok());
        EXPECT_EQ(*direct, *viaReadBack) << (opaque ? "opaque" : "translucent");
    }
}

TEST_F(ImageCodecTest, BadBytesGiveAnErrorValue) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<std::string(std::span<const uint8_t>)> decode;
    };
    auto png = [](std::span<const uint8_t> b) { return DecodePng(b).error(); };
    auto jpeg = [](std::span<const uint8_t> b) { return DecodeJpeg(b).error(); };
    auto any = [](std::span<const uint8_t> b) { return DecodeImage(b).error(); };
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    std::vector<uint8_t> jpegGarbage = {0xff, 0xd8, 0xff};
    jpegGarbage.insert(jpegGarbage.end(), garbage.begin(), garbage.end());
    std::vector<uint8_t> pngGarbage = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    pngGarbage.insert(pngGarbage.end(), garbage.begin(), garbage.end());

    const Case cases[] = {
        {"an empty PNG is refused", {}, png},
        {"an empty JPEG is refused", {}, jpeg},
        {"garbage is not a PNG", garbage, png},
        {"garbage is not a JPEG", garbage, jpeg},
        {"garbage is no image at all", garbage, any},
        {"a PNG signature followed by garbage fails", pngGarbage, png},
        {"a JPEG marker followed by garbage fails", jpegGarbage, jpeg},
        {"a PNG cut in half fails", Half(SmallPng()), png},
        {"a JPEG cut in half fails", Half(SmallJpeg()), jpeg},
        {"a PNG of only its header fails", PngHeaderOnly(16, 16), png},
        {"a PNG with a damaged chunk fails its checksum", WithFlippedByte(SmallPng(), 20), png},
        {"a PNG declaring 100000 x 100000 is refused", PngHeaderOnly(100000, 100000), png},
        {"a PNG declaring 16000 x 16000 is refused before allocating", PngHeaderOnly(16000, 16000), png},
        {"a PNG declaring zero width is refused", PngHeaderOnly(0, 16), png},
        {"a JPEG declaring 65535 x 65535 is refused", JpegDeclaringHugeSize(), jpeg},
        {"a JPEG of only its start marker fails", {0xff, 0xd8, 0xff}, jpeg},
    };
    for (const Case& c : cases) {
        Log::ClearCapture();
        const std::string error = c.decode(c.bytes);
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(Errors(), 1) << c.what << ": one logged error";
    }
}

TEST_F(ImageCodecTest, EncodingNothingIsAnError) {
    EXPECT_FALSE(EncodePng(Texture()).ok());
    EXPECT_FALSE(EncodeJpeg(Texture()).ok());
    EXPECT_FALSE(EncodeJpeg(std::vector<uint8_t>(10), 4, 4, TextureFormat::RGB24).ok()) << "too few bytes";
    EXPECT_EQ(Errors(), 3);
}

TEST_F(ImageCodecTest, DecodeImageTellsFormatsApart) {
    auto fromPng = DecodeImage(SmallPng());
    auto fromJpeg = DecodeImage(SmallJpeg());
    ASSERT_TRUE(fromPng.ok() && fromJpeg.ok());
    EXPECT_EQ(fromPng->format(), TextureFormat::RGBA32);
    EXPECT_EQ(fromJpeg->format(), TextureFormat::RGBA32);
    EXPECT_EQ(fromJpeg->GetPixel32(0, 0)[3], 255);
}

} // namespace
} // namespace Engine
