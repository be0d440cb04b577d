/*
 * Converts pixel rows between 32-bit premultiplied words, 0xAARRGGBB in native byte order, and
 * straight R, G, B(, A) bytes. Reading back is a two-step path: a fast converter handles the row
 * as if opaque and reports whether it was, and a row that fails is redone from the source by
 * WritePixel. The fast converters are picked once per process, by CPU, and reached through
 * Converters(). The way in has a single path, which rounds each colour with Premultiply. Both
 * directions walk row by row with separate strides, so padding at the end of a row is neither read
 * nor written.
 */
#include "engine/render/internal/pixel_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Engine::Detail {
namespace {

// c_straight = c_premultiplied × 255 / a, done as a 16.16 multiply so the read-back of a large frame
// costs no divisions.
constexpr std::array<uint32_t, 256> MakeUnpremultiplyTable() {
    // Entry 0 stays zero because the loop starts at 1, which also keeps the division away from a
    // zero alpha.
    std::array<uint32_t, 256> table{};
    for (uint32_t a = 1; a < 256; ++a) {
        // Adding a / 2 rounds the quotient to nearest. For a = 128 the entry is (16711680 + 64) /
        // 128 = 130560, which is 255 / 128 in 16.16 form.
        table[a] = ((255u << 16) + a / 2) / a;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kUnpremultiply = MakeUnpremultiplyTable();

inline uint8_t Unpremultiply(uint32_t c, uint32_t a) {
    // With c = 64 and a = 128 this is (64 × 130560 + 32768) >> 16 = 128, the rounded 127.5. The
    // clamp matters when a colour is larger than its alpha, where the quotient passes 255 and the
    // cast would wrap. The largest product, c = 255 with a = 1, still fits 32 bits.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * kUnpremultiply[a] + 0x8000) >> 16));
}

// Rounds c × a / 255 to nearest without a division.
inline uint32_t Premultiply(uint32_t c, uint32_t a) {
    // Adding t >> 8 corrects the division by 256 into one by 255. For c = 200 and a = 128, t is
    // 25728 and the result (25728 + 100) >> 8 = 100; for 255 and 255 it is exactly 255.
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Goes through memcpy because a row pointer need not be aligned for a 32-bit access. The value is
// in native byte order, so shifts on it find the channels on either endianness.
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
    // Full alpha leaves the colours as they are, since premultiplying by 255 changes nothing.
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
    // Without alpha the fourth byte must stay untouched: it belongs to the next pixel, or lies
    // past the end of the row.
    if (withAlpha) {
        d[3] = static_cast<uint8_t>(a);
    }
}

// ANDs all the words together, so the top byte is still 0xff only if no alpha had a cleared bit. A
// row of no pixels counts as opaque.
bool RowOpaque(const uint8_t* row, int w) {
    uint32_t acc = 0xffffffffu;
    for (int x = 0; x < w; ++x) {
        acc &= LoadWord(row + 4 * x);
    }
    return (acc >> 24) == 0xff;
}

// Opaque rows are the usual case of a frame (the camera clears to a solid colour), so each row is
// first converted as if opaque while its alphas are ANDed together; only a row that turns out not to
// be opaque is converted again pixel by pixel. A row converter returns whether the row was opaque.
using OpaqueRowFn = bool (*)(const uint8_t* s, int w, uint8_t* d);

// Scalar: four pixels packed into three words.
bool OpaqueRowToRgbScalar(const uint8_t* s, int w, uint8_t* d) {
    uint32_t acc = 0xffffffffu;
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= w; x += 4) {
            const uint32_t p0 = LoadWord(s + 4 * x), p1 = LoadWord(s + 4 * x + 4);
            const uint32_t p2 = LoadWord(s + 4 * x + 8), p3 = LoadWord(s + 4 * x + 12);
            acc &= p0 & p1 & p2 & p3;
            // bswap(0xAARRGGBB) >> 8 is 0x00BBGGRR: the bytes R, G, B in memory order.
            const uint32_t q0 = __builtin_bswap32(p0) >> 8, q1 = __builtin_bswap32(p1) >> 8;
            const uint32_t q2 = __builtin_bswap32(p2) >> 8, q3 = __builtin_bswap32(p3) >> 8;
            // Each q holds three bytes, so the words become R0 G0 B0 R1, then G1 B1 R2 G2, then B2
            // R3 G3 B3. Four pixels write exactly 12 bytes and never run past the row.
            StoreWord(d + 3 * x, q0 | (q1 << 24));
            StoreWord(d + 3 * x + 4, (q1 >> 8) | (q2 << 16));
            StoreWord(d + 3 * x + 8, (q2 >> 16) | (q3 << 8));
        }
    }
    // Takes the last one to three pixels, or the whole row on a big-endian host, where the word
    // packing above would put the bytes in the wrong order.
    for (; x < w; ++x) {
        const uint32_t p = LoadWord(s + 4 * x);
        acc &= p;
        d[3 * x] = static_cast<uint8_t>(p >> 16);
        d[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        d[3 * x + 2] = static_cast<uint8_t>(p);
    }
    return (acc >> 24) == 0xff;
}

bool OpaqueRowToRgbaScalar(const uint8_t* s, int w, uint8_t* d) {
    uint32_t acc = 0xffffffffu;
    for (int x = 0; x < w; ++x) {
        const uint32_t p = LoadWord(s + 4 * x);
        acc &= p;
        if constexpr (std::endian::native == std::endian::little) {
            // The swap and shift leave the top byte clear, and in little-endian memory that is the
            // fourth byte, so the OR writes alpha 255. For a row that is not opaque this is wrong
            // for the moment, and the caller overwrites it.
            StoreWord(d + 4 * x, (__builtin_bswap32(p) >> 8) | 0xff000000u);
        } else {
            d[4 * x] = static_cast<uint8_t>(p >> 16);
            d[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            d[4 * x + 2] = static_cast<uint8_t>(p);
            d[4 * x + 3] = 255;
        }
    }
    return (acc >> 24) == 0xff;
}

#if defined(__x86_64__) || defined(__i386__)
// SSSE3 byte shuffles turn 16 B, G, R, A pixels into 48 R, G, B bytes per step. Every x86-64 CPU
// of the last fifteen years has SSSE3; the build's baseline does not assume it, so it is chosen at run time.
__attribute__((target("ssse3"))) bool OpaqueRowToRgbSsse3(const uint8_t* s, int w, uint8_t* d) {
    // Moves the colours of four pixels into the low 12 bytes; an index of -1 writes zero, so the
    // top four bytes are free to be ORed with the next group.
    const __m128i pick = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    __m128i acc = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x + 48));
        acc = _mm_and_si128(acc, _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e)));
        const __m128i ra = _mm_shuffle_epi8(a, pick), rb = _mm_shuffle_epi8(b, pick);
        const __m128i rc = _mm_shuffle_epi8(c, pick), re = _mm_shuffle_epi8(e, pick);
        // The four 12-byte groups are closed up into three registers: 12 + 4 bytes, then 8 + 8,
        // then 4 + 12. Each shift drops the bytes that the neighbouring store has already taken or
        // will take.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x), _mm_or_si128(ra, _mm_slli_si128(rb, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x + 16),
                         _mm_or_si128(_mm_srli_si128(rb, 4), _mm_slli_si128(rc, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x + 32),
                         _mm_or_si128(_mm_srli_si128(rc, 8), _mm_slli_si128(re, 4)));
    }
    const __m128i alphas = _mm_cmpeq_epi8(acc, _mm_set1_epi8(-1));
    // The mask has one bit per byte, and bits 3, 7, 11 and 15 are the alpha bytes of the four
    // pixels. The colour bits are ignored.
    const bool opaque = (_mm_movemask_epi8(alphas) & 0x8888) == 0x8888;
    // The scalar version finishes what is left after the last full block of 16. For w = 21 it gets
    // 5 pixels, starting at source byte 64 and destination byte 48.
    const bool tailOpaque = OpaqueRowToRgbScalar(s + 4 * x, w - x, d + 3 * x);
    return opaque && tailOpaque;
}

__attribute__((target("ssse3"))) bool OpaqueRowToRgbaSsse3(const uint8_t* s, int w, uint8_t* d) {
    const __m128i pick = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    // ORed over the shuffled pixels so the output alpha is 255; the real alphas are collected in
    // acc before that.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    __m128i acc = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        acc = _mm_and_si128(acc, a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x),
                         _mm_or_si128(_mm_shuffle_epi8(a, pick), alpha));
    }
    const bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi8(acc, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
    const bool tailOpaque = OpaqueRowToRgbaScalar(s + 4 * x, w - x, d + 4 * x);
    return opaque && tailOpaque;
}
#endif

// Starts with the scalar versions and replaces both when the CPU reports SSSE3. The check must
// come before any call to the SSSE3 functions, which would fault on a CPU without those
// instructions.
struct RowConverters {
    OpaqueRowFn rgb = OpaqueRowToRgbScalar;
    OpaqueRowFn rgba = OpaqueRowToRgbaScalar;
    RowConverters() {
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (std::endian::native == std::endian::little) {
            if (__builtin_cpu_supports("ssse3")) {
                rgb = OpaqueRowToRgbSsse3;
                rgba = OpaqueRowToRgbaSsse3;
            }
        }
#endif
    }
};

// The function-local static runs the CPU check on the first call only, and C++ makes that
// initialisation thread-safe.
const RowConverters& Converters() {
    static const RowConverters converters;
    return converters;
}

} // namespace

// The source has four bytes per pixel whatever the format; only the destination step follows
// `format`. The two buffers must not overlap, because the second pass reads source pixels again
// after the first has already written the destination row.
void PremultipliedToStraight(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride) {
    const bool rgba = format == TextureFormat::RGBA32;
    const int bpp = BytesPerPixel(format);
    const RowConverters& converters = Converters();
    for (int y = 0; y < h; ++y) {
        // Widened to size_t before multiplying, so the offset into a large image does not overflow
        // int.
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        if ((rgba ? converters.rgba : converters.rgb)(s, w, d)) {
            continue;
        }
        for (int x = 0; x < w; ++x) {
            WritePixel(LoadWord(s + 4 * x), d + bpp * x, rgba);
        }
    }
}

// Low alphas lose colour for good, as the result has only 8 bits per channel: a red of 100 at
// alpha 1 is stored as 0 and reads back as 0.
void StraightToPremultiplied(const uint8_t* src, int srcStride, int w, int h, TextureFormat format,
                             uint8_t* dst, int dstStride) {
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = s + bpp * x;
            // A format without a fourth byte has no alpha to read, so its pixels count as opaque
            // and skip the multiplication.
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

// Stops at the first row holding a translucent pixel; an image without rows or columns is opaque.
bool AllOpaque(const uint8_t* src, int srcStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        if (!RowOpaque(src + static_cast<size_t>(y) * srcStride, w)) {
            return false;
        }
    }
    return true;
}

} // namespace Engine::Detail
