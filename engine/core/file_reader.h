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

} // namespace Engine
