#pragma once
// Shared helpers of the render tests: a quiet log, the system fonts, and pixel probes.

#include "engine/core/log.h"
#include "engine/math/color.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace Engine::RenderTest {

/// Silences stderr, clears the log capture and makes sure the app's fonts are registered.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        FontRegistry::Shared().LoadSystemFonts();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    static int Errors(std::string_view fragment = "") {
        return Log::CountContaining(LogLevel::Error, fragment);
    }
};

/// Encodes code points as UTF-8 (the tests write non-Latin text as code points).
inline std::string Utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/// True when each channel of `a` is within `tolerance` (0..1 units) of `b`.
inline bool Near(ColorRGBA a, ColorRGBA b, float tolerance = 1.5f / 255.0f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline std::string Describe(ColorRGBA c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

/// Number of pixels in the given block whose alpha exceeds 0.2.
inline int CountInk(const RenderTexture& rt, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += rt.GetPixel(x, y).a > 0.2f ? 1 : 0;
        }
    }
    return count;
}

} // namespace Engine::RenderTest
