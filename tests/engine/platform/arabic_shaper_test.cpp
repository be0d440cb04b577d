/*
 * Checks that Arabic text is turned into joined letter forms stored in left-to-right display
 * order, and that the UTF-8 code beneath it copes with malformed bytes. Test text is written as
 * code points, encoded for the call, then decoded and printed in hexadecimal for comparison. The
 * shaping tests thus rely on the encoder and decoder, which have their own test at the end.
 */
#include "engine/platform/arabic_shaper.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/internal/utf8.h"

namespace Engine {
namespace {

std::string Utf8(std::u32string_view codePoints) {
    std::string out;
    for (char32_t c : codePoints)
        PlatformInternal::AppendUtf8(out, c);
    return out;
}

// The validity result is dropped here; malformed bytes still show up as U+FFFD in the returned
// text.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    PlatformInternal::DecodeUtf8(utf8, out);
    return out;
}

// Code points written out in hexadecimal, for readable failures.
std::string Hex(std::u32string_view codePoints) {
    std::string out;
    // Large enough for a space, eight hexadecimal digits and the terminating zero.
    char buffer[16];
    for (char32_t c : codePoints) {
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

TEST(ArabicShaper, WordsAreJoinedAndReversed) {
    // Expected results are the Arabic Presentation Forms-B code points in visual (left-to-right) order:
    // each letter takes its isolated, initial, medial or final form by its neighbours, lam followed by
    // alef becomes one ligature, and right-to-left runs read from the right.
    struct Case {
        const char* what;
        std::u32string text;
        std::u32string shaped;
    };
    // In the first row reh does not join the letter after it, so hah starts a new group and takes
    // its initial form FEA3, not the medial one. The bracket row looks unchanged because two
    // effects cancel out: reversing puts the closing bracket first, and mirroring turns it into an
    // opening one.
    const Case cases[] = {
        {"marhaba: meem joins reh, which joins no further; hah beh alef join",
         U"\u0645\u0631\u062D\u0628\u0627", U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
        {"salam alaykum: seen, the lam-alef final ligature, an isolated meem; then a joined word",
         U"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645",
         U"\uFEE2\uFEDC\uFEF4\uFEE0\uFECB \uFEE1\uFEFC\uFEB3"},
        {"a left-to-right run and a number keep their order, at the left of a right-to-left line",
         U"Level 3 \u0627\u0644\u0645\u0633\u062A\u0648\u0649",
         U"\uFEEF\uFEEE\uFE98\uFEB4\uFEE4\uFEDF\uFE8D Level 3"},
        {"digits after Arabic stay in reading order, at the left", U"\u0627\u0644\u0639\u062F\u062F 123",
         U"123 \uFEA9\uFEAA\uFECC\uFEDF\uFE8D"},
        {"brackets around Arabic are mirrored", U"(\u0645\u0631\u062D\u0628\u0627)",
         U"(\uFE8E\uFE92\uFEA3\uFEAE\uFEE3)"},
        {"a lone letter takes its isolated form", U"\u0628", U"\uFE8F"},
        {"lam and alef alone make the isolated ligature", U"\u0644\u0627", U"\uFEFB"},
        {"text without Arabic is left as it is", U"Hello, world 42", U"Hello, world 42"},
        {"the empty text", U"", U""},
    };
    for (const Case& c : cases) {
        std::string shaped = ShapeArabicForDisplay(Utf8(c.text));
        EXPECT_EQ(Hex(CodePoints(shaped)), Hex(c.shaped)) << c.what;
    }
}

// Reversal stays within a line, so the lines keep their order and "\n" and "\r\n" stay where they
// were. Treating the text as one run would bring the last line to the front. The Latin line is
// unaffected by the Arabic ones above it.
TEST(ArabicShaper, EachLineIsShapedOnItsOwn) {
    std::string text = Utf8(U"\u0645\u0631\u062D\u0628\u0627\n\u0633\u0644\u0627\u0645\r\nLevel 3");
    std::u32string expected = U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3\n\uFEE1\uFEFC\uFEB3\r\nLevel 3";
    EXPECT_EQ(Hex(CodePoints(ShapeArabicForDisplay(text))), Hex(expected));
    EXPECT_EQ(ShapeArabicForDisplay("\n\n"), "\n\n");
}

TEST(ArabicShaper, InvalidUtf8IsReplacedAndLogged) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    // The literal is split because c is also a hexadecimal digit, and "\xFFc" would be read as one
    // escape.
    std::string shaped = ShapeArabicForDisplay("ab\xFF"
                                               "c");
    EXPECT_EQ(Hex(CodePoints(shaped)), Hex(U"ab\uFFFDc"));
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "Invalid UTF-8"), 1);
}

// A malformed sequence is not skipped as a unit: every byte of it gives its own U+FFFD, so the
// four bytes past U+10FFFF give four. Decoding then goes on, which is why the z after a stray byte
// survives, and the false result is the sign that something was replaced.
TEST(Utf8, MalformedSequencesBecomeOneReplacementPerByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
        bool valid;
    };
    // The overlong slash spells U+002F in two bytes where one is enough, and ED A0 80 would be the
    // surrogate U+D800. Both have the right bit pattern, so checking lead and continuation bytes
    // alone would accept them.
    const Case cases[] = {
        {"ascii", "abc", U"abc", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600",
         true},
        {"a stray continuation byte", "a\x80z", U"a\uFFFDz", false},
        {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", false},
        {"an encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"cut short at the end", "\xE2\x82", U"\uFFFD\uFFFD", false},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        EXPECT_EQ(PlatformInternal::DecodeUtf8(c.bytes, decoded), c.valid) << c.what;
        EXPECT_EQ(Hex(decoded), Hex(c.expected)) << c.what;
    }
    std::string encoded;
    // The encoder replaces what UTF-8 cannot carry, here a surrogate and a value past U+10FFFF,
    // with EF BF BD, the bytes of U+FFFD. Its output therefore stays well-formed.
    PlatformInternal::AppendUtf8(encoded, 0xD800);
    PlatformInternal::AppendUtf8(encoded, 0x110000);
    EXPECT_EQ(encoded, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace Engine
