#include "engine/render/internal/pixel_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Engine::Detail {
namespace {

// c_straight = c_premultiplied × 255 / a, done as a 16.16 multiply so the read-back of a large frame
// costs no divisions.
constexpr std::array<uint32_t, 256> MakeUnpremultiplyTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a) {
        table[a] = ((255u << 16) + a / 2) / a;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kUnpremultiply = MakeUnpremultiplyTable();

inline uint8_t Unpremultiply(uint32_t c, uint32_t a) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * kUnpremultiply[a] + 0x8000) >> 16));
}

// Rounds c × a / 255 to nearest without a division.
inline uint32_t Premultiply(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t LoadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline void StoreWord(uint8_t* p, uint32_t w) {
    std::memcpy(p, &w, 4);
}

// One pixel word 0xAARRGGBB to straight R, G, B(, A) bytes.
inline void WritePixel(uint32_t p, uint8_t* d, bool withAlpha) {
    uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a != 255) {
        if (a == 0) {
            r = g = b = 0;
        } else {
            r = Unpremultiply(r, a);
            g = Unpremultiply(g, a);
            b = Unpremultiply(b, a);
        }
    }
    d[0] = static_cast<uint8_t>(r);
    d[1] = static_cast<uint8_t>(g);
    d[2] = static_cast<uint8_t>(b);
    if (withAlpha) {
        d[3] = static_cast<uint8_t>(a);
    }
}

bool RowOpaque(const uint8_t* row, int w) {
    uint32_t acc = 0xffffffffu;
    for (int x = 0; x < w; ++x) {
        acc &= LoadWord(row + 4 * x);
    }
    return (acc >> 24) == 0xff;
}

// Opaque rows are the usual case of a frame (the camera clears to a solid colour), so they take a
// branch-free path that packs four pixels into three words.
void OpaqueRowToRgb(const uint8_t* s, int w, uint8_t* d) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4) {
            // bswap(0xAARRGGBB) >> 8 is 0x00BBGGRR: the bytes R, G, B in memory order.
            uint32_t q0 = __builtin_bswap32(LoadWord(s + 4 * x)) >> 8;
            uint32_t q1 = __builtin_bswap32(LoadWord(s + 4 * x + 4)) >> 8;
            uint32_t q2 = __builtin_bswap32(LoadWord(s + 4 * x + 8)) >> 8;
            uint32_t q3 = __builtin_bswap32(LoadWord(s + 4 * x + 12)) >> 8;
            StoreWord(d + 3 * x, q0 | (q1 << 24));
            StoreWord(d + 3 * x + 4, (q1 >> 8) | (q2 << 16));
            StoreWord(d + 3 * x + 8, (q2 >> 16) | (q3 << 8));
        }
    }
    for (; x < w; ++x) {
        uint32_t p = LoadWord(s + 4 * x);
        d[3 * x] = static_cast<uint8_t>(p >> 16);
        d[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        d[3 * x + 2] = static_cast<uint8_t>(p);
    }
}

void OpaqueRowToRgba(const uint8_t* s, int w, uint8_t* d) {
    for (int x = 0; x < w; ++x) {
        uint32_t p = LoadWord(s + 4 * x);
        if constexpr (std::endian::native == std::endian::little) {
            StoreWord(d + 4 * x, (__builtin_bswap32(p) >> 8) | 0xff000000u);
        } else {
            d[4 * x] = static_cast<uint8_t>(p >> 16);
            d[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            d[4 * x + 2] = static_cast<uint8_t>(p);
            d[4 * x + 3] = 255;
        }
    }
}

} // namespace

void PremultipliedToStraight(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride) {
    const bool rgba = format == TextureFormat::RGBA32;
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        if (RowOpaque(s, w)) {
            if (rgba) {
                OpaqueRowToRgba(s, w, d);
            } else {
                OpaqueRowToRgb(s, w, d);
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            WritePixel(LoadWord(s + 4 * x), d + bpp * x, rgba);
        }
    }
}

void StraightToPremultiplied(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride) {
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = s + bpp * x;
            uint32_t a = bpp == 4 ? p[3] : 255;
            uint32_t r = p[0], g = p[1], b = p[2];
            if (a != 255) {
                r = Premultiply(r, a);
                g = Premultiply(g, a);
                b = Premultiply(b, a);
            }
            StoreWord(d + 4 * x, (a << 24) | (r << 16) | (g << 8) | b);
        }
    }
}

bool AllOpaque(const uint8_t* src, int srcStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        if (!RowOpaque(src + static_cast<size_t>(y) * srcStride, w)) {
            return false;
        }
    }
    return true;
}

} // namespace Engine::Detail
