#pragma once
// UTF-8 decoding and encoding for the platform module's text handling. Internal.

#include <string>
#include <string_view>

namespace Engine::PlatformInternal {

/// The code point that stands for each byte of a malformed sequence.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

/// Decodes `text` into code points; every byte that is not part of a well-formed sequence (overlong
/// forms, surrogates and values past U+10FFFF included) becomes U+FFFD. Returns false when any did.
bool DecodeUtf8(std::string_view text, std::u32string& out);

/// Appends the UTF-8 form of `codePoint`; values that are not scalar values append U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace Engine::PlatformInternal
