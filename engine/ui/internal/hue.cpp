/*
 * Bakes a hue turn into a new RGBA32 texture of the same size, running each pixel through a
 * fixed-point copy of HueMatrix and leaving the source untouched.
 */
#include "engine/ui/internal/hue.h"

#include "engine/render/texture.h"

#include <algorithm>

namespace Engine::Detail {

std::shared_ptr<Texture> HueRotatedTexture(const Texture& texture, float turns) {
    auto out = std::make_shared<Texture>(texture.width(), texture.height(), TextureFormat::RGBA32);
    const std::vector<uint8_t> src = texture.ConvertedPixels(TextureFormat::RGBA32);
    auto dst = out->MutablePixels();
    const HueMatrix h(turns);
    // Fixed point (8.8) keeps the per-pixel step to integer multiply-adds.
    int k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = static_cast<int>(std::lround(h.m[i] * 256));
    const size_t n = std::min(src.size(), dst.size()) / 4;
    for (size_t i = 0; i < n; ++i) {
        const int r = src[i * 4], g = src[i * 4 + 1], b = src[i * 4 + 2];
        // Adding 128 before the shift rounds to nearest, and the clamp catches sums outside a
        // byte. Half a turn of pure red gives k[0] = -85 and k[3] = 171, so red falls to -85,
        // clamped to 0, and green becomes 170.
        dst[i * 4 + 0] =
            static_cast<uint8_t>(std::clamp((k[0] * r + k[1] * g + k[2] * b + 128) >> 8, 0, 255));
        dst[i * 4 + 1] =
            static_cast<uint8_t>(std::clamp((k[3] * r + k[4] * g + k[5] * b + 128) >> 8, 0, 255));
        dst[i * 4 + 2] =
            static_cast<uint8_t>(std::clamp((k[6] * r + k[7] * g + k[8] * b + 128) >> 8, 0, 255));
        dst[i * 4 + 3] = src[i * 4 + 3];
    }
    out->Apply();
    return out;
}

} // namespace Engine::Detail
