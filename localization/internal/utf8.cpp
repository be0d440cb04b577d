#include "localization/internal/utf8.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Orvale::Utilities::LocalizationInternal {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence at data[0..size), or 0 when it is ill-formed; in that case
// `consumed` is the length of its maximal subpart (at least 1), which is replaced as one.
std::size_t SequenceLength(const std::uint8_t* data, std::size_t size, std::size_t& consumed) {
    const std::uint8_t lead = data[0];
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else {
        consumed = 1;
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        const std::uint8_t lower = k == 1 ? lo : 0x80;
        const std::uint8_t upper = k == 1 ? hi : 0xBF;
        if (k >= size || data[k] < lower || data[k] > upper) {
            consumed = k;
            return 0;
        }
    }
    return need;
}

bool AllAscii8(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// A shift-based automaton for well-formed UTF-8: a state is a multiple of 6, and row b of the table
// holds, for every state s, the next state in bits [s, s + 6). One load, shift and mask per byte.
enum : std::uint64_t {
    kAccept = 0 * 6,
    kReject = 1 * 6,
    kOneMore = 2 * 6,   // one continuation byte to come
    kTwoMore = 3 * 6,   // two continuation bytes
    kAfterE0 = 4 * 6,   // A0..BF, then one
    kAfterED = 5 * 6,   // 80..9F, then one (no surrogates)
    kThreeMore = 6 * 6, // three continuation bytes
    kAfterF0 = 7 * 6,   // 90..BF, then two
    kAfterF4 = 8 * 6,   // 80..8F, then two (nothing past U+10FFFF)
};

constexpr std::uint64_t Next(std::uint64_t state, unsigned b) {
    const bool cont = b >= 0x80 && b <= 0xBF;
    switch (state) {
    case kAccept:
        if (b < 0x80)
            return kAccept;
        if (b >= 0xC2 && b <= 0xDF)
            return kOneMore;
        if (b == 0xE0)
            return kAfterE0;
        if (b == 0xED)
            return kAfterED;
        if (b >= 0xE1 && b <= 0xEF)
            return kTwoMore;
        if (b == 0xF0)
            return kAfterF0;
        if (b >= 0xF1 && b <= 0xF3)
            return kThreeMore;
        if (b == 0xF4)
            return kAfterF4;
        return kReject;
    case kOneMore:
        return cont ? kAccept : kReject;
    case kTwoMore:
        return cont ? kOneMore : kReject;
    case kAfterE0:
        return b >= 0xA0 && b <= 0xBF ? kOneMore : kReject;
    case kAfterED:
        return b >= 0x80 && b <= 0x9F ? kOneMore : kReject;
    case kThreeMore:
        return cont ? kTwoMore : kReject;
    case kAfterF0:
        return b >= 0x90 && b <= 0xBF ? kTwoMore : kReject;
    case kAfterF4:
        return b >= 0x80 && b <= 0x8F ? kTwoMore : kReject;
    default:
        return kReject;
    }
}

struct Automaton {
    std::uint64_t row[256] = {};
    constexpr Automaton() {
        for (unsigned b = 0; b < 256; ++b)
            for (std::uint64_t state = 0; state <= kAfterF4; state += 6)
                row[b] |= Next(state, b) << state;
    }
};
constexpr Automaton kAutomaton;

// The code point of the well-formed sequence of `n` bytes at `u`.
char32_t CodePoint(const std::uint8_t* u, std::size_t n) {
    switch (n) {
    case 1:
        return u[0];
    case 2:
        return (char32_t(u[0] & 0x1F) << 6) | (u[1] & 0x3F);
    case 3:
        return (char32_t(u[0] & 0x0F) << 12) | (char32_t(u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    default:
        return (char32_t(u[0] & 0x07) << 18) | (char32_t(u[1] & 0x3F) << 12) | (char32_t(u[2] & 0x3F) << 6) |
               (u[3] & 0x3F);
    }
}

// Decodes the code point at `p`, moving `p` past it; an ill-formed sequence reads as U+FFFD.
char32_t DecodeForward(const char*& p, const char* end) {
    const auto* u = reinterpret_cast<const std::uint8_t*>(p);
    std::size_t consumed = 1;
    const std::size_t n = SequenceLength(u, static_cast<std::size_t>(end - p), consumed);
    if (n == 0) {
        p += consumed;
        return 0xFFFD;
    }
    p += n;
    return CodePoint(u, n);
}

// Decodes the code point that ends just before `end`, moving `end` back to its first byte.
char32_t DecodeBackward(const char* begin, const char*& end) {
    const char* p = end - 1;
    while (p > begin && end - p < 4 && (static_cast<std::uint8_t>(*p) & 0xC0) == 0x80)
        --p;
    const char* q = p;
    const char32_t c = DecodeForward(q, end);
    if (q != end) { // not one sequence (cannot happen in well-formed text): step back one byte
        end = end - 1;
        return 0xFFFD;
    }
    end = p;
    return c;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace

namespace {

bool IsWellFormedByAutomaton(const std::uint8_t* data, std::size_t size) {
    std::uint64_t state = kAccept;
    std::size_t i = 0;
    while (i < size) {
        if (state == kAccept && data[i] < 0x80) {
            while (i + 8 <= size && AllAscii8(data + i))
                i += 8;
            if (i == size)
                break;
        }
        state = (kAutomaton.row[data[i]] >> state) & 63;
        ++i;
    }
    return state == kAccept;
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes at a time with three table lookups per block: the high and low nibble of each byte's
// predecessor and the high nibble of the byte itself each name the faults that pair could have, and
// a fault counts when all three agree. A third or fourth byte of a sequence is a continuation that
// the pair check reads as two in a row; those are told apart by the bytes two and three back.
// (Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte", 2021.)
constexpr std::uint8_t kTooShort = 1 << 0;  // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;   // a continuation after an ASCII byte
constexpr std::uint8_t kOverlong3 = 1 << 2; // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;  // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4; // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5; // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6; // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;  // a continuation after a continuation
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) __m128i
Table(std::uint8_t a0, std::uint8_t a1, std::uint8_t a2, std::uint8_t a3, std::uint8_t a4, std::uint8_t a5,
      std::uint8_t a6, std::uint8_t a7, std::uint8_t a8, std::uint8_t a9, std::uint8_t a10, std::uint8_t a11,
      std::uint8_t a12, std::uint8_t a13, std::uint8_t a14, std::uint8_t a15) {
    return _mm_setr_epi8(char(a0), char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7),
                         char(a8), char(a9), char(a10), char(a11), char(a12), char(a13), char(a14),
                         char(a15));
}

struct Ssse3Check {
    __m128i byte1High, byte1Low, byte2High, incompleteAbove;
    __m128i previous, error, previousIncomplete;
};

__attribute__((target("ssse3"))) inline void CheckBlock(Ssse3Check& c, __m128i input) {
    if (_mm_movemask_epi8(input) == 0) { // ASCII: only a sequence left open before can be wrong
        c.error = _mm_or_si128(c.error, c.previousIncomplete);
        c.previous = input;
        c.previousIncomplete = _mm_setzero_si128();
        return;
    }
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(input, c.previous, 15);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(c.byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                      _mm_shuffle_epi8(c.byte1Low, _mm_and_si128(prev1, nibble))),
        _mm_shuffle_epi8(c.byte2High, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
    const __m128i prev2 = _mm_alignr_epi8(input, c.previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, c.previous, 13);
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)));
    const __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    c.error = _mm_or_si128(c.error, _mm_xor_si128(must23, special));
    c.previousIncomplete = _mm_subs_epu8(input, c.incompleteAbove);
    c.previous = input;
}

__attribute__((target("ssse3"))) bool IsWellFormedBySsse3(const std::uint8_t* data, std::size_t size) {
    Ssse3Check c;
    c.byte1High =
        Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
              kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
              kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    const std::uint8_t large = kCarry | kTooLarge | kTooLarge1000;
    c.byte1Low = Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                       kCarry | kTooLarge, large, large, large, large, large, large, large, large,
                       large | kSurrogate, large, large);
    c.byte2High =
        Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
              kTooShort);
    // The last three bytes of a block that would still wait for continuations.
    c.incompleteAbove = Table(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xF0 - 1, 0xE0 - 1, 0xC0 - 1);
    c.previous = _mm_setzero_si128();
    c.error = _mm_setzero_si128();
    c.previousIncomplete = _mm_setzero_si128();

    std::size_t i = 0;
    for (; i + 16 <= size; i += 16)
        CheckBlock(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    if (i < size) {
        alignas(16) std::uint8_t tail[16] = {};
        std::memcpy(tail, data + i, size - i);
        CheckBlock(c, _mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    }
    // A block of zeros after the end catches a sequence that the data leaves open.
    CheckBlock(c, _mm_setzero_si128());
    return _mm_movemask_epi8(_mm_cmpeq_epi8(c.error, _mm_setzero_si128())) == 0xFFFF;
}

bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

} // namespace

bool IsWellFormedUtf8(const std::uint8_t* data, std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3())
        return IsWellFormedBySsse3(data, size);
#endif
    return IsWellFormedByAutomaton(data, size);
}

bool IsWellFormedUtf8OneByOne(const std::uint8_t* data, std::size_t size) {
    return IsWellFormedByAutomaton(data, size);
}

void AppendDecodedUtf8(std::string& out, const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    std::size_t run = 0; // start of the well-formed run not yet copied
    while (i < size) {
        std::size_t consumed = 1;
        const std::size_t n = SequenceLength(data + i, size - i, consumed);
        if (n != 0) {
            i += n;
            continue;
        }
        out.append(reinterpret_cast<const char*>(data + run), i - run);
        out.append(kReplacement, 3);
        i += consumed;
        run = i;
    }
    out.append(reinterpret_cast<const char*>(data + run), size - run);
}

std::string_view TrimWhiteSpace(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end) {
        const char* next = begin;
        if (!IsWhiteSpace(DecodeForward(next, end)))
            break;
        begin = next;
    }
    while (end > begin) {
        const char* prev = end;
        if (!IsWhiteSpace(DecodeBackward(begin, prev)))
            break;
        end = prev;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

} // namespace Orvale::Utilities::LocalizationInternal
