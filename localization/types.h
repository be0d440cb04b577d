#pragma once
// Small types shared by the localization table and its byte reader: byte arrays shared with their
// owner, and string-keyed hash maps that look up by string_view without building a string.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvale::Utilities {

/// A byte array owned by someone else; readers over it share it and copy nothing.
using Bytes = std::span<const std::uint8_t>;

/// The bytes of `text` (a resource's raw bytes, a string literal in a test) as a byte array.
inline Bytes AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// Ordinal hash of the key bytes; transparent, so maps of std::string look up by string_view.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

/// A key → text map with exact, ordinal, case-sensitive keys (the single-language table).
using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

/// The texts of one key, one per language column; an element is absent when the table gave none.
using TextArray = std::vector<std::optional<std::string>>;

/// A key → texts map (the multi-language table).
using Dictionary = std::unordered_map<std::string, TextArray, StringHash, std::equal_to<>>;

} // namespace Orvale::Utilities
