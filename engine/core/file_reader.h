#pragma once
// The one way the app reads a whole file it loads: pictures, sounds, scene data, templates,
// scripts, fonts and text resources. Only regular files are read (a folder, a device or a pipe is
// refused before a byte is read), and each kind of file has a size limit far above anything the
// app ships, so a wrong path or a hostile file gives a clear error instead of an endless read or
// an absurd allocation. Nothing is logged here: the caller reports the error with its own tag and
// the file's name; the error reads on from there ("cannot be read: it is a folder, not a file").

#include "engine/core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// What a file holds; each kind has its own size limit.
enum class FileKind {
    Picture,   // PNG, JPEG, SVG
    Sound,     // WAV, FLAC, Ogg
    SceneData, // scenes, templates, animator controllers, sprite settings (JSON)
    Script,    // headless scripts
    Text,      // text resources, the localization table
    Font,
    RawData, // a raw data asset: a file's bytes as they are
};

/// The largest file of `kind` that is read, in bytes.
std::uint64_t MaxFileBytes(FileKind kind);
/// How `kind` is named in messages ("picture", "script", …).
std::string_view FileKindName(FileKind kind);

/// The whole content of the regular file at `path`; an error says why it cannot be read.
Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, FileKind kind);
/// The same, as text (the bytes as they are).
Result<std::string> ReadWholeTextFile(const std::filesystem::path& path, FileKind kind);

/// A regular file's bytes mapped read-only instead of copied, after the same checks as
/// ReadWholeFile (and an empty file refused): only the pages that are read are ever loaded.
/// NOTE: for files that are replaced rather than rewritten in place (installed system files); a
/// file cut short while it is mapped would fault on the lost pages.
class MappedFile {
public:
    static Result<MappedFile> Map(const std::filesystem::path& path, FileKind kind);
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace Engine
