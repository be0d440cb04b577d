// libFuzzer target: any bytes as a picture, PNG, JPEG or SVG, decoded as a sprite would be and,
// when that works, drawn into a small frame at an odd size. Decoding either gives a picture within
// the texture limits or an error; an SVG never names anything outside itself.

#include "engine/render/image_codec.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "fuzz_support.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto texture = Engine::DecodeImage(bytes)) {
        FuzzSupport::Check(texture->width() > 0 && texture->width() <= Engine::kMaxTextureSide);
        FuzzSupport::Check(texture->height() > 0 && texture->height() <= Engine::kMaxTextureSide);
    }
    if (auto sprite = Engine::Sprite::FromSvg(bytes)) {
        Engine::RenderTexture target(64, 48);
        Engine::Painter painter(target);
        painter.DrawSprite(**sprite, {3, 2, 1e9f, 37});
        painter.DrawSprite(**sprite, {0, 0, 20, 20}, {.sliced = true, .borderScale = 3});
        // Turned: plain polygons are drawn as paths, then kept as a raster at the second drawing.
        for (int i = 0; i < 2; ++i) {
            painter.DrawSprite(**sprite, {4, 4, 30, 30}, {.rotation = 33});
            painter.DrawSprite(**sprite, {-5, 2, 1e9f, 37}, {.tint = {1, 1, 1, 0.5f}, .rotation = -71});
        }
    }
    FuzzSupport::ForgetLog();
    return 0;
}
