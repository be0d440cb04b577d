#pragma once
// Private to the render module: conversions between Cairo's premultiplied native-endian ARGB32
// words and the straight RGBA/RGB bytes of textures.

#include "engine/render/texture.h"

#include <cstdint>

namespace Engine::Detail {

/// Writes w × h premultiplied ARGB32 pixels as straight bytes of `format`.
void PremultipliedToStraight(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride);

/// Writes w × h straight pixels of `format` as premultiplied ARGB32 words (alpha 255 for RGB24).
void StraightToPremultiplied(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride);

/// True when all w × h ARGB32 pixels have alpha 255.
bool AllOpaque(const uint8_t* src, int srcStride, int w, int h);

} // namespace Engine::Detail
