#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// A colour as four floats, normally 0..1 (arithmetic may leave that range); == compares exactly.
struct ColorRGBA {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr ColorRGBA White() { return {1, 1, 1, 1}; }
    static constexpr ColorRGBA Black() { return {0, 0, 0, 1}; }
    /// Transparent black.
    static constexpr ColorRGBA Clear() { return {0, 0, 0, 0}; }
    static constexpr ColorRGBA Red() { return {1, 0, 0, 1}; }
    static constexpr ColorRGBA Green() { return {0, 1, 0, 1}; }
    static constexpr ColorRGBA Blue() { return {0, 0, 1, 1}; }
    /// The usual bright yellow (1, 0.92, 0.016).
    static constexpr ColorRGBA Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }

    /// Builds a colour from 0..255 channels (byte / 255).
    static constexpr ColorRGBA FromBytes(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) {
        return {r_ / 255.0f, g_ / 255.0f, b_ / 255.0f, a_ / 255.0f};
    }
    /// Converts each channel to 0..255, clamping first and rounding to nearest.
    std::array<uint8_t, 4> ToBytes() const;
    /// Same as ToBytes() into four out-parameters.
    void ToBytes(uint8_t& r_, uint8_t& g_, uint8_t& b_, uint8_t& a_) const;

    /// Parses "#RRGGBB" (alpha 255) or "#RRGGBBAA", hex digits in either case; nullopt for anything else.
    static std::optional<ColorRGBA> ParseHex(std::string_view text);
    /// Formats as "RRGGBBAA" in uppercase, without '#'.
    std::string ToHexRGBA() const;

    static constexpr ColorRGBA LerpUnclamped(ColorRGBA x, ColorRGBA y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    /// Interpolates every channel including alpha, t clamped to 0..1.
    static constexpr ColorRGBA Lerp(ColorRGBA x, ColorRGBA y, float t) {
        return LerpUnclamped(x, y, t < 0 ? 0.0f : (t > 1 ? 1.0f : t));
    }

    /// Splits the rgb part into hue, saturation and value, each 0..1 (alpha ignored; grey has h = s = 0).
    static void RGBToHSV(ColorRGBA c, float& h, float& s, float& v);
    /// Builds an opaque colour from hue (wrapped into 0..1), saturation and value (0..1).
    static ColorRGBA HSVToRGB(float h, float s, float v);

    friend constexpr ColorRGBA operator+(ColorRGBA x, ColorRGBA y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr ColorRGBA operator-(ColorRGBA x, ColorRGBA y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    /// Multiplies all four channels, alpha included.
    friend constexpr ColorRGBA operator*(ColorRGBA x, float s) {
        return {x.r * s, x.g * s, x.b * s, x.a * s};
    }
    friend constexpr ColorRGBA operator*(float s, ColorRGBA x) { return x * s; }
    /// Component-wise product (tinting).
    friend constexpr ColorRGBA operator*(ColorRGBA x, ColorRGBA y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr bool operator==(ColorRGBA x, ColorRGBA y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

} // namespace Engine
