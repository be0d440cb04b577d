// The window's two ways to show a frame: the renderer's premultiplied rows uploaded as they are
// must look exactly like the same picture converted to straight RGBA first, colour order and
// partly clear pixels included. Runs under SDL's dummy video driver (no accelerated renderer, so
// frames go straight into the window's surface).

#include "engine/host/desktop_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::DesktopWindow;

struct Pixel {
    std::uint8_t r, g, b, a; // straight alpha
};

// The window's pixels as R, G, B bytes read back from its renderer.
std::vector<std::array<int, 3>> ReadBack(int width, int height) {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    std::vector<std::array<int, 3>> out;
    if (!window)
        return out;
    // Where the window has no renderer, frames go straight into its surface.
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_Surface* surface = renderer ? nullptr : SDL_GetWindowSurface(window);
    const int read = renderer ? SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, bytes.data(), width * 4)
                     : surface ? SDL_ConvertPixels(width, height, surface->format->format, surface->pixels,
                                                   surface->pitch, SDL_PIXELFORMAT_ABGR8888, bytes.data(), width * 4)
                               : -1;
    if (read != 0)
        return out;
    for (size_t i = 0; i < bytes.size(); i += 4)
        out.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return out;
}

// Sets SDL's video driver for one test and puts the old value back (other tests start children
// that must see the environment they were given).
struct ScopedVideoDriver {
    std::string old;
    bool had = false;
    explicit ScopedVideoDriver(const char* driver) {
        if (const char* v = std::getenv("SDL_VIDEODRIVER")) {
            old = v;
            had = true;
        }
        ::setenv("SDL_VIDEODRIVER", driver, 1);
    }
    ~ScopedVideoDriver() {
        if (had)
            ::setenv("SDL_VIDEODRIVER", old.c_str(), 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
    }
};

TEST(DesktopWindowPresent, PremultipliedRowsShowAsTheConvertedFrameDoes) {
    ScopedVideoDriver dummy("dummy");
    std::string error;
    constexpr int kWidth = 4, kHeight = 2;
    auto window = DesktopWindow::Open("present", kWidth, kHeight, error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_EQ(window->width(), kWidth);

    const Pixel picture[kWidth * kHeight] = {
        {255, 0, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},   {250, 200, 30, 255},
        {255, 0, 0, 128}, {40, 90, 200, 64}, {255, 255, 255, 0}, {10, 20, 30, 255},
    };
    // Straight RGBA bytes, and the renderer's layout: native-endian 32-bit premultiplied ARGB,
    // with rows padded beyond the picture's width.
    std::vector<std::uint8_t> rgba;
    constexpr int kStride = (kWidth + 3) * 4;
    std::vector<std::uint8_t> argb(kStride * kHeight, 0xAB);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const Pixel& p = picture[i];
        rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        auto pre = [&](std::uint8_t c) { return static_cast<std::uint32_t>((c * p.a + 127) / 255); };
        const std::uint32_t word = std::uint32_t{p.a} << 24 | pre(p.r) << 16 | pre(p.g) << 8 | pre(p.b);
        std::memcpy(&argb[(i / kWidth) * kStride + (i % kWidth) * 4], &word, 4);
    }

    window->Present(rgba.data(), kWidth, kHeight);
    const auto converted = ReadBack(kWidth, kHeight);
    window->PresentPremultiplied(argb.data(), kWidth, kHeight, kStride);
    const auto direct = ReadBack(kWidth, kHeight);
    ASSERT_EQ(converted.size(), direct.size());
    ASSERT_EQ(direct.size(), static_cast<size_t>(kWidth * kHeight));
    for (int i = 0; i < kWidth * kHeight; ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(direct[i][c], converted[i][c], 1) << "channel " << c;
    }
    // And both are the picture over black: red is red, a clear pixel is black.
    EXPECT_EQ(direct[0], (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(direct[2], (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(direct[6], (std::array<int, 3>{0, 0, 0}));
}

} // namespace
