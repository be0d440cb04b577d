#pragma once
// UTF-8 checks and decoding for the byte reader. Internal to the localization module.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvale::Utilities::LocalizationInternal {

/// Whether `size` bytes at `data` are well-formed UTF-8 (no overlong forms, surrogates or values
/// past U+10FFFF).
bool IsWellFormedUtf8(const std::uint8_t* data, std::size_t size);
/// The same answer, a byte at a time; what IsWellFormedUtf8 uses where the processor lacks SSSE3.
bool IsWellFormedUtf8OneByOne(const std::uint8_t* data, std::size_t size);

/// Appends the bytes decoded as UTF-8 to `out`: well-formed sequences are copied, and each maximal
/// ill-formed subsequence becomes one U+FFFD, so the result is always well-formed.
void AppendDecodedUtf8(std::string& out, const std::uint8_t* data, std::size_t size);

/// `text` without the white space (Unicode White_Space: tab to carriage return, space, U+0085,
/// U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at either end.
/// `text` must be well-formed UTF-8.
std::string_view TrimWhiteSpace(std::string_view text);

} // namespace Orvale::Utilities::LocalizationInternal
