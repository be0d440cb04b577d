/*
 * Converts between UTF-8 bytes and code points. Decoding learns the length from the first byte,
 * gathers six bits from each following byte and then checks the finished value; encoding picks the
 * length from the value and splits it the same way. Malformed input does not stop either
 * direction, since a replacement character takes its place. Both functions append to `out` without
 * clearing it.
 */
#include "engine/platform/internal/utf8.h"

namespace Engine::PlatformInternal {
namespace {

// What the first byte of a multi-byte sequence says: its length (0 when it cannot start one), its
// payload bits and the smallest code point that needs this length.
struct Lead {
    int length = 0;
    char32_t bits = 0;
    char32_t minimum = 0;
};

// The masks look for the leading bits 110, 1110 and 11110. A continuation byte (10xxxxxx) and the
// bytes from 0xF8 up match none of them and get length 0.
Lead ReadLead(unsigned char byte) {
    if ((byte & 0xE0) == 0xC0)
        return {2, char32_t(byte & 0x1F), 0x80};
    if ((byte & 0xF0) == 0xE0)
        return {3, char32_t(byte & 0x0F), 0x800};
    if ((byte & 0xF8) == 0xF0)
        return {4, char32_t(byte & 0x07), 0x10000};
    return {};
}

} // namespace

bool DecodeUtf8(std::string_view text, std::u32string& out) {
    bool valid = true;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        const Lead lead = ReadLead(byte);
        const int length = lead.length;
        char32_t codePoint = lead.bits;
        const char32_t minimum = lead.minimum;

        // Checked before the following bytes are read, so a sequence cut off by the end of the
        // text is rejected without reading past it.
        bool wellFormed = length > 0 && i + static_cast<size_t>(length) <= text.size();
        // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        for (int k = 1; wellFormed && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                wellFormed = false;
            else
                codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // C0 80 has the right shape but yields 0, below the two-byte minimum 0x80, so it is
        // rejected as overlong.
        if (wellFormed &&
            (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)))
            wellFormed = false;
        if (!wellFormed) {
            // One replacement per bad byte keeps the scan simple and never swallows a good character.
            out.push_back(kReplacementCharacter);
            valid = false;
            ++i;
            continue;
        }
        out.push_back(codePoint);
        i += static_cast<size_t>(length);
    }
    return valid;
}

// The reverse split for 0x20AC: the top four bits give E2, the middle six 82 and the last six AC.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = kReplacementCharacter;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace Engine::PlatformInternal
