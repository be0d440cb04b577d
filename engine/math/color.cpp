/*
 * Converts colours between floats, bytes, hex text and HSV. Bytes and hex output share
 * ChannelToByte, so they clamp and round alike. The two HSV functions divide the hue circle into
 * the same six sectors, starting at red.
 */
#include "engine/math/color.h"

#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"

#include <cmath>

namespace Engine {

namespace {

uint8_t ChannelToByte(float c) {
    // Halves round away from zero: 0.5 gives 127.5, stored as 128.
    return static_cast<uint8_t>(std::lround(Clamp01(c) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::array<uint8_t, 4> ColorRGBA::ToBytes() const {
    return {ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a)};
}

void ColorRGBA::ToBytes(uint8_t& r_, uint8_t& g_, uint8_t& b_, uint8_t& a_) const {
    auto bytes = ToBytes();
    r_ = bytes[0], g_ = bytes[1], b_ = bytes[2], a_ = bytes[3];
}

std::optional<ColorRGBA> ColorRGBA::ParseHex(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    uint8_t bytes[4] = {0, 0, 0, 255};
    // The length is 6 or 8 here, so i + 1 stays inside the text; with six digits the alpha byte
    // keeps its 255.
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string ColorRGBA::ToHexRGBA() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(8);
    for (uint8_t byte : ToBytes()) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

void ColorRGBA::RGBToHSV(ColorRGBA c, float& h, float& s, float& v) {
    float maxC = std::fmax(c.r, std::fmax(c.g, c.b));
    float minC = std::fmin(c.r, std::fmin(c.g, c.b));
    float delta = maxC - minC;
    v = maxC;
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    // Greys leave here, before the divisions by delta below.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector;
    if (maxC == c.r) {
        sector = (c.g - c.b) / delta;
    } else if (maxC == c.g) {
        sector = 2.0f + (c.b - c.r) / delta;
    } else {
        sector = 4.0f + (c.r - c.g) / delta;
    }
    // A sector can be negative when red is the largest: magenta (1, 0, 1) gives -1, and -1/6 wraps
    // to about 0.833.
    h = Repeat(sector / 6.0f, 1.0f);
    if (h >= 1.0f) {
        h = 0.0f;
    }
}

ColorRGBA ColorRGBA::HSVToRGB(float h, float s, float v) {
    s = Clamp01(s);
    v = Clamp01(v);
    float scaled = Repeat(h, 1.0f) * 6.0f;
    int sector = ClampedCast<int>(std::floor(scaled), 0, 5); // NaN and infinite hues read as red
    float f = scaled - static_cast<float>(sector);
    // Across a sector p stays at the lowest channel value, q falls from v to p and t rises from p
    // to v. Hue 0.25 with s = v = 1 gives sector 1 and f = 0.5, so q = 0.5, p = 0 and the colour
    // is (0.5, 1, 0).
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (sector % 6) {
    case 0:
        return {v, t, p, 1};
    case 1:
        return {q, v, p, 1};
    case 2:
        return {p, v, t, 1};
    case 3:
        return {p, q, v, 1};
    case 4:
        return {t, p, v, 1};
    default:
        return {v, p, q, 1};
    }
}

} // namespace Engine
