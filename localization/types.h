#pragma once
// Small types shared by the localization table and its byte reader: byte arrays shared with their
// owner, and string-keyed hash maps that look up by string_view without building a string.

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // NOTE: deliberately not noexcept: the standard library's hash tables then keep each key's hash
    // in its node, so growing the table does not hash every key again and a lookup compares the
    // hash before the key bytes.
    std::size_t operator()(std::string_view s) const {
        // Eight bytes at a time, each folded in with a multiply and a shift; inline, because keys are
        // short and a lookup is mostly this.
        const char* p = s.data();
        std::size_t n = s.size();
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xFF51AFD7ED558CCDull);
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = Fold(h ^ w);
        }
        std::uint64_t last = 0;
        for (std::size_t k = 0; k < n; ++k)
            last |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
        return static_cast<std::size_t>(Fold(Fold(h ^ last)));
    }

private:
    static std::uint64_t Fold(std::uint64_t x) {
        x *= 0xBF58476D1CE4E5B9ull;
        return x ^ (x >> 31);
    }
};

/// A key → text map with exact, ordinal, case-sensitive keys (the single-language table).
using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

/// The texts of one key, one per language column; an element is absent when the table gave none.
using TextArray = std::vector<std::optional<std::string>>;

/// A key → texts map (the multi-language table).
using Dictionary = std::unordered_map<std::string, TextArray, StringHash, std::equal_to<>>;

} // namespace Orvale::Utilities
