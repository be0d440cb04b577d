// The reader's UTF-8 check: the sixteen-bytes-at-a-time path and the byte-at-a-time path give the
// same answer as decoding does, for every short sequence and wherever it sits in a block.

#include "localization/internal/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Orvale::Utilities::LocalizationInternal {
namespace {

// Decoding leaves well-formed bytes as they are and changes everything else.
bool DecodesToItself(const std::string& bytes) {
    std::string decoded;
    AppendDecodedUtf8(decoded, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return decoded == bytes;
}

void ExpectAllAgree(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const bool expected = DecodesToItself(bytes);
    ASSERT_EQ(IsWellFormedUtf8(data, bytes.size()), expected) << testing::PrintToString(bytes);
    ASSERT_EQ(IsWellFormedUtf8OneByOne(data, bytes.size()), expected) << testing::PrintToString(bytes);
}

TEST(Utf8Test, SequencesOfUpToFourBytesAtEveryPlaceInABlock) {
    // Every byte value where a sequence's range changes, plus a few inside the ranges.
    const std::vector<int> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                    0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                    0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> sequences;
    for (int a = 0; a < 256; ++a) {
        sequences.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b)
            sequences.push_back({char(a), char(b)});
    }
    for (int a : edges)
        for (int b : edges)
            for (int c : edges) {
                sequences.push_back({char(a), char(b), char(c)});
                for (int d : {0x41, 0x80, 0xBF, 0xC0}) // a fourth byte only counts as continuation or not
                    if (a >= 0xF0)
                        sequences.push_back({char(a), char(b), char(c), char(d)});
            }
    for (const std::string& sequence : sequences)
        for (std::size_t before : {0, 14, 15}) { // inside a block, and across into the next
            ExpectAllAgree(std::string(before, 'a') + sequence);
            ExpectAllAgree(std::string(before, 'a') + sequence + "tail");
        }
}

TEST(Utf8Test, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(TrimWhiteSpace(" \t\xC2\xA0x y\xE2\x80\x83\xE3\x80\x80\r\n"), "x y");
    EXPECT_EQ(TrimWhiteSpace("\xE2\x80\x8B"
                             "x"),
              "\xE2\x80\x8B"
              "x")
        << "a zero-width space is no white space";
    EXPECT_EQ(TrimWhiteSpace("   "), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
}

} // namespace
} // namespace Orvale::Utilities::LocalizationInternal
