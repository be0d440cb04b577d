#include "localization/internal/utf8.h"

#include <cstring>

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

bool IsWellFormedUtf8(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size && AllAscii8(data + i)) {
            i += 8;
            continue;
        }
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t n = SequenceLength(data + i, size - i, consumed);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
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
