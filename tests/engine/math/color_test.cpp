/*
 * Converts colours to and from hex text, bytes and HSV, and checks component arithmetic and
 * blending. Hex text and bytes meet in FromBytes, so a parsed colour can be compared with known
 * byte values. The round trips feed the result of one direction into the other, which catches a
 * pair of conversions that disagree. Alpha is part of the hex, byte and arithmetic checks, but HSV
 * carries none.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

// Six digits leave alpha at 255; with eight, the last pair is alpha, so 80 reads as 128.
TEST(Color, ParseHexReadsBothLengthsAndEitherCase) {
    auto opaque = ColorRGBA::ParseHex("#FF8000");
    ASSERT_TRUE(opaque);
    EXPECT_EQ(*opaque, ColorRGBA::FromBytes(255, 128, 0, 255));
    auto translucent = ColorRGBA::ParseHex("#ff800080");
    ASSERT_TRUE(translucent);
    EXPECT_EQ(*translucent, ColorRGBA::FromBytes(255, 128, 0, 128));
}

// The output is upper case, has no '#' and includes alpha even when the input left it out.
// 12AB34CD has four different bytes, so swapped channels would show.
TEST(Color, HexRoundTrip) {
    for (const char* hex : {"12AB34CD", "00000000", "FFFFFFFF", "7F80017E"}) {
        auto c = ColorRGBA::ParseHex(std::string("#") + hex);
        ASSERT_TRUE(c) << hex;
        EXPECT_EQ(c->ToHexRGBA(), hex);
    }
    EXPECT_EQ(ColorRGBA::ParseHex("#A0B0C0")->ToHexRGBA(), "A0B0C0FF");
}

// The '#' is required, exactly six or eight hex digits must follow, and leading space is not
// skipped.
TEST(Color, ParseHexRejectsMalformedText) {
    for (const char* bad :
         {"#12345", "xyz", "", "#", "12AB34", "#12AB3G", "#1234567", "#12AB34CD0", " #12AB34"}) {
        EXPECT_FALSE(ColorRGBA::ParseHex(bad)) << '"' << bad << '"';
    }
}

TEST(Color, ToBytesRoundsAndClamps) {
    // Clamping has to come before narrowing to a byte: 2.0 × 255 = 510 would otherwise wrap to
    // 254.
    auto b = ColorRGBA(0.5f, -1.0f, 2.0f, 0.2f).ToBytes();
    EXPECT_EQ(b[0], 128); // 127.5 rounds up
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(b[3], 51);
}

TEST(Color, ArithmeticCoversAlpha) {
    EXPECT_EQ(ColorRGBA(1, 0.5f, 0.25f, 1) * ColorRGBA(0.5f, 0.5f, 1, 0.5f),
              ColorRGBA(0.5f, 0.25f, 0.25f, 0.5f));
    EXPECT_EQ(ColorRGBA::Lerp(ColorRGBA::Clear(), ColorRGBA::White(), 0.5f),
              ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(ColorRGBA::Lerp(ColorRGBA::Black(), ColorRGBA::White(), 3.0f), ColorRGBA::White());
}

TEST(Color, HSVKnownValuesAndRoundTrip) {
    // Hue is a fraction of a full turn. For {0.2, 0.4, 0.3} the largest component gives v = 0.4
    // and the spread is 0.2, so s = 0.2 / 0.4 = 0.5 and h = (2 + (0.3 - 0.2) / 0.2) / 6 = 5/12.
    // Greys have no spread and black has no maximum to divide by, so their hue and saturation are
    // expected as 0.
    struct Case {
        ColorRGBA rgb;
        float h, s, v;
    } cases[] = {
        {ColorRGBA::Red(), 0, 1, 1},         {ColorRGBA::Green(), 1.0f / 3, 1, 1},
        {ColorRGBA::Blue(), 2.0f / 3, 1, 1}, {{1, 0, 1, 1}, 5.0f / 6, 1, 1},
        {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f}, {{0.2f, 0.4f, 0.3f, 1}, 5.0f / 12, 0.5f, 0.4f},
        {ColorRGBA::Black(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        float h, s, v;
        ColorRGBA::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb.ToHexRGBA();
        EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb.ToHexRGBA();
        EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb.ToHexRGBA();
        ColorRGBA back = ColorRGBA::HSVToRGB(h, s, v);
        EXPECT_NEAR(back.r, c.rgb.r, 1e-5f) << c.rgb.ToHexRGBA();
        EXPECT_NEAR(back.g, c.rgb.g, 1e-5f) << c.rgb.ToHexRGBA();
        EXPECT_NEAR(back.b, c.rgb.b, 1e-5f) << c.rgb.ToHexRGBA();
    }
    EXPECT_EQ(ColorRGBA::HSVToRGB(1.0f, 1, 1), ColorRGBA::Red()); // hue wraps
}
