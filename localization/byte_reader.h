#pragma once
// ByteReader: lines, CSV records and key=value lines out of a byte buffer, for the localization
// table. Lines end at a CR or an LF byte and are decoded as UTF-8 one at a time.

#include "localization/types.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvale::Utilities {

struct TextResource;

class ByteReader {
public:
    /// A reader over `bytes`, which it shares (no copy): the owner keeps them alive while it reads.
    /// No bytes, or more than 2^31 − 1 of them (logged as an error), make a reader that reads nothing.
    explicit ByteReader(std::optional<Bytes> bytes);
    /// A reader over the raw bytes of `resource`, which must outlive the reader.
    explicit ByteReader(const TextResource& resource);

    /// A reader that owns the whole content of the file at `path`; none when it cannot be read.
    static std::optional<ByteReader> Open(const std::filesystem::path& path);

    /// Whether there are bytes left to read.
    bool canRead() const { return mBuffer && mOffset < static_cast<std::int32_t>(mBuffer->size()); }

    /// The next non-blank line (ReadLine(true)).
    std::optional<std::string> ReadLine() { return ReadLine(true); }
    /// The next line up to its CR or LF, decoded as UTF-8; none at the end of the data. With
    /// `skipEmptyLines`, control bytes (below 0x20) before the line are skipped first, so a CR LF
    /// pair reads as one line end; without it, the LF after a CR reads as an empty line.
    std::optional<std::string> ReadLine(bool skipEmptyLines);
    /// `count` bytes of `buffer` from `start` decoded as UTF-8 (each ill-formed sequence becomes
    /// U+FFFD). A range outside the buffer is logged as an error and cut to the buffer.
    static std::string ReadLine(Bytes buffer, std::int32_t start, std::int32_t count);

    /// Reads the rest as key=value lines: "//" starts a comment line, key and value are trimmed of
    /// white space, a backslash-n in a value stands for a line feed, and a later line wins.
    StringMap ReadDictionary();

    /// The cells of the next CSV record, or null at the end of the data (or when a quoted cell is
    /// still open there, which is logged). NOTE: the list is shared by every reader and reused by
    /// the next ReadCSV of any of them; copy what you keep.
    const std::vector<std::string>* ReadCSV();

private:
    struct Line;
    bool NextLine(bool skipEmptyLines, Line& line);
    void AppendLine(const Line& line, std::string& out) const;
    std::size_t LineNumberAt(std::size_t offset) const;

    std::shared_ptr<const std::string> mOwned; // the file's bytes when the reader was opened on a path
    std::optional<Bytes> mBuffer;
    std::int32_t mOffset = 0;

    // Shared by every reader, so reading a table allocates no list (and, once warm, no cell) per record.
    static std::vector<std::string> mTemp;
    // The line being split when it could not be cut straight out of the buffer.
    static std::string mLineScratch;
};

} // namespace Orvale::Utilities
