#include "localization/byte_reader.h"

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "localization/internal/utf8.h"
#include "localization/text_resource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace Orvale::Utilities {

namespace LI = LocalizationInternal;

std::vector<std::string> ByteReader::mTemp;
std::string ByteReader::mLineScratch;

namespace {

constexpr std::string_view kTag = "[OrvaleUtilities] [Localization] ";

// Eight bytes at a time: a word whose bytes equal `b` get their high bit set, exactly (no carries
// between bytes), so every set bit is a real match.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr bool kWordScan = std::endian::native == std::endian::little;

inline std::uint64_t Load8(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline std::uint64_t BytesEqual(std::uint64_t w, std::uint8_t b) {
    const std::uint64_t x = w ^ (kOnes * b);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}
// The bits of the bytes below byte `k` of a word.
inline std::uint64_t Below(unsigned k) {
    return k == 0 ? 0 : (~0ull >> (64 - 8 * k));
}

// Position of the next comma or double quote in p[i..n), or n.
inline std::size_t FindCommaOrQuote(const char* p, std::size_t i, std::size_t n) {
    if constexpr (kWordScan) {
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t w = Load8(p + i);
            const std::uint64_t m = BytesEqual(w, ',') | BytesEqual(w, '"');
            if (m != 0)
                return i + (static_cast<unsigned>(std::countr_zero(m)) >> 3);
        }
    }
    for (; i < n; ++i)
        if (p[i] == ',' || p[i] == '"')
            break;
    return i;
}

// Replaces each backslash-n pair of out[from..) by a line feed, left to right.
void ReplaceBackslashN(std::string& out, std::size_t from) {
    const std::size_t first = out.find("\\n", from);
    if (first == std::string::npos)
        return;
    std::size_t w = first;
    for (std::size_t r = first; r < out.size();) {
        if (out[r] == '\\' && r + 1 < out.size() && out[r + 1] == 'n') {
            out[w++] = '\n';
            r += 2;
        } else {
            out[w++] = out[r++];
        }
    }
    out.resize(w);
}

// Appends `text` with every pair of double quotes replaced by one, left to right.
void AssignWithoutDoubledQuotes(std::string& out, std::string_view text) {
    out.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t q = text.find("\"\"", from);
        if (q == std::string_view::npos)
            break;
        out.append(text.substr(from, q + 1 - from));
        from = q + 2;
    }
    out.append(text.substr(from));
}

} // namespace

// Where the next line lies in the buffer, and whether it can be used as its bytes stand.
struct ByteReader::Line {
    std::size_t begin = 0;
    std::size_t end = 0;    // at the CR or LF, or at the end of the buffer
    bool wellFormed = true; // the bytes are already their own UTF-8 decoding
    bool hasBackslashN = false;
};

ByteReader::ByteReader(std::optional<Bytes> bytes) {
    if (bytes && bytes->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Engine::Log::Error(std::string(kTag) + "A buffer of " + std::to_string(bytes->size()) +
                           " bytes is too large to read; it is read as empty");
        return;
    }
    mBuffer = bytes;
}

ByteReader::ByteReader(const TextResource& resource) : ByteReader(resource.data()) {}

std::optional<ByteReader> ByteReader::Open(const std::filesystem::path& path) {
    auto content = Engine::ReadWholeTextFile(path, Engine::FileKind::Text);
    if (!content) {
        Engine::Log::Error(std::string(kTag) + "'" + path.string() + "' " + content.error());
        return std::nullopt;
    }
    auto owned = std::make_shared<const std::string>(std::move(content).value());
    ByteReader reader(AsBytes(*owned));
    reader.mOwned = std::move(owned);
    return reader;
}

bool ByteReader::NextLine(bool skipEmptyLines, Line& line) {
    if (!mBuffer) // nothing to read; the offset stays where it is
        return false;
    const std::uint8_t* data = mBuffer->data();
    const std::size_t length = mBuffer->size();
    std::size_t i = static_cast<std::size_t>(mOffset);
    if (skipEmptyLines)
        while (i < length && data[i] < 0x20)
            ++i;
    if (i >= length) {
        mOffset = static_cast<std::int32_t>(length);
        return false;
    }
    line.begin = i;
    std::uint64_t high = 0;
    std::uint64_t backslash = 0;
    bool found = false;
    if constexpr (kWordScan) {
        for (; i + 8 <= length; i += 8) {
            const std::uint64_t w = Load8(data + i);
            const std::uint64_t end = BytesEqual(w, '\n') | BytesEqual(w, '\r');
            const std::uint64_t h = w & kHigh;
            const std::uint64_t b = BytesEqual(w, '\\');
            if (end != 0) {
                const unsigned k = static_cast<unsigned>(std::countr_zero(end)) >> 3;
                high |= h & Below(k);
                backslash |= b & Below(k);
                i += k;
                found = true;
                break;
            }
            high |= h;
            backslash |= b;
        }
    }
    if (!found) {
        for (; i < length; ++i) {
            const std::uint8_t c = data[i];
            if (c == '\n' || c == '\r')
                break;
            high |= c & 0x80u;
            backslash |= c == '\\';
        }
    }
    line.end = i;
    const auto* text = reinterpret_cast<const char*>(data);
    line.wellFormed = high == 0 || LI::IsWellFormedUtf8(data + line.begin, line.end - line.begin);
    line.hasBackslashN =
        backslash != 0 &&
        std::string_view(text + line.begin, line.end - line.begin).find("\\n") != std::string_view::npos;
    mOffset = static_cast<std::int32_t>(i < length ? i + 1 : length);
    return true;
}

void ByteReader::AppendLine(const Line& line, std::string& out) const {
    const std::uint8_t* data = mBuffer->data() + line.begin;
    const std::size_t size = line.end - line.begin;
    if (line.wellFormed)
        out.append(reinterpret_cast<const char*>(data), size);
    else
        LI::AppendDecodedUtf8(out, data, size);
}

std::size_t ByteReader::LineNumberAt(std::size_t offset) const {
    const std::uint8_t* data = mBuffer->data();
    std::size_t number = 1;
    for (std::size_t i = 0; i < offset && i < mBuffer->size(); ++i)
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= mBuffer->size() || data[i + 1] != '\n')))
            ++number;
    return number;
}

std::optional<std::string> ByteReader::ReadLine(bool skipEmptyLines) {
    Line line;
    if (!NextLine(skipEmptyLines, line))
        return std::nullopt;
    std::string out;
    AppendLine(line, out);
    return out;
}

std::string ByteReader::ReadLine(Bytes buffer, std::int32_t start, std::int32_t count) {
    const auto size = static_cast<std::int64_t>(buffer.size());
    std::int64_t from = start;
    std::int64_t to = static_cast<std::int64_t>(start) + count;
    if (from < 0 || count < 0 || to > size) {
        Engine::Log::Error(std::string(kTag) + "Bytes " + std::to_string(start) + " to " +
                           std::to_string(to) + " are outside a buffer of " + std::to_string(size) +
                           " bytes; only the part inside it is read");
        from = std::clamp<std::int64_t>(from, 0, size);
        to = std::clamp<std::int64_t>(to, from, size);
    }
    std::string out;
    LI::AppendDecodedUtf8(out, buffer.data() + from, static_cast<std::size_t>(to - from));
    return out;
}

StringMap ByteReader::ReadDictionary() {
    StringMap dictionary;
    while (canRead()) {
        std::optional<std::string> line = ReadLine(true);
        if (!line)
            break;
        if (line->starts_with("//"))
            continue;
        // Split at "=" into at most two pieces, leaving out empty ones: the first non-empty piece
        // is the key and everything after its "=" the value, so "a==b" gives the value "=b".
        std::string_view rest = *line;
        std::string_view key;
        for (;;) {
            const std::size_t eq = rest.find('=');
            if (eq == std::string_view::npos) {
                key = {};
                break;
            }
            key = rest.substr(0, eq);
            rest.remove_prefix(eq + 1);
            if (!key.empty())
                break;
        }
        if (key.empty() || rest.empty())
            continue;
        std::string value(LI::TrimWhiteSpace(rest));
        ReplaceBackslashN(value, 0);
        dictionary.insert_or_assign(std::string(LI::TrimWhiteSpace(key)), std::move(value));
    }
    return dictionary;
}

const std::vector<std::string>* ByteReader::ReadCSV() {
    std::vector<std::string>& cells = mTemp;
    // Cells are written over the strings left from the last record, so their storage is reused.
    std::size_t used = 0;
    // NOTE: a backslash-n pair holds no comma or quote and never straddles a cell's edge, so it is
    // replaced in each cell as it is cut, which gives the same cells as replacing it in the line first.
    bool backslashN = false;
    auto add = [&](std::string_view text) {
        if (used < cells.size())
            cells[used].assign(text);
        else
            cells.emplace_back(text);
        if (backslashN)
            ReplaceBackslashN(cells[used], 0);
        ++used;
    };
    auto addQuoted = [&](std::string_view text) {
        if (text.find('"') == std::string_view::npos)
            return add(text);
        if (used == cells.size())
            cells.emplace_back();
        AssignWithoutDoubledQuotes(cells[used], text);
        if (backslashN)
            ReplaceBackslashN(cells[used], 0);
        ++used;
    };
    auto none = [&]() -> const std::vector<std::string>* {
        cells.clear();
        return nullptr;
    };

    if (!canRead())
        return none();
    Line first;
    if (!NextLine(true, first))
        return none();
    backslashN = first.hasBackslashN;
    std::string_view line;
    bool inScratch = false;
    if (first.wellFormed) {
        line = {reinterpret_cast<const char*>(mBuffer->data()) + first.begin, first.end - first.begin};
    } else {
        mLineScratch.clear();
        AppendLine(first, mLineScratch);
        line = mLineScratch;
        inScratch = true;
    }

    std::size_t s = 0; // start of the current cell
    std::size_t i = 0;
    bool inQuotes = false;
    bool reported = false;
    for (;;) {
        const char* p = line.data();
        const std::size_t n = line.size();
        while ((i = FindCommaOrQuote(p, i, n)) < n) {
            if (p[i] == ',') {
                if (!inQuotes) {
                    add(line.substr(s, i - s));
                    s = i + 1;
                }
                ++i;
            } else if (!inQuotes) {
                // A quote opens a quoted cell; what the cell held before it is dropped.
                s = i + 1;
                inQuotes = true;
                ++i;
            } else if (i + 1 == n) {
                addQuoted(line.substr(s, i - s));
                cells.resize(used);
                return &cells;
            } else if (p[i + 1] == '"') {
                i += 2; // a doubled quote is text; the pair becomes one quote when the cell is cut
            } else {
                addQuoted(line.substr(s, i - s));
                inQuotes = false;
                if (p[i + 1] == ',') {
                    ++i;
                    s = i + 1;
                } else if (!reported) {
                    reported = true;
                    Engine::Log::Error(std::string(kTag) + "CSV record at line " +
                                       std::to_string(LineNumberAt(first.begin)) +
                                       " has text after the closing quote of a cell; its cells may not "
                                       "be what was meant");
                }
                ++i;
            }
        }
        if (s >= n) {
            // A final comma gives no empty last cell, and a quote at the very end no cell at all.
            cells.resize(used);
            return &cells;
        }
        if (!inQuotes) {
            add(line.substr(s));
            cells.resize(used);
            return &cells;
        }
        // The quoted cell goes on over the line break: join the next physical line with one LF.
        // Scanning resumes where it stopped; everything since the opening quote was quoted text.
        Line next;
        if (!canRead() || !NextLine(false, next)) {
            Engine::Log::Error(std::string(kTag) + "CSV record at line " +
                               std::to_string(LineNumberAt(first.begin)) +
                               " ends inside a quoted cell at the end of the data; the record is dropped");
            return none();
        }
        if (!inScratch) {
            mLineScratch.assign(line);
            inScratch = true;
        }
        mLineScratch.push_back('\n');
        AppendLine(next, mLineScratch);
        backslashN = backslashN || next.hasBackslashN;
        line = mLineScratch;
        i = n;
    }
}

} // namespace Orvale::Utilities
