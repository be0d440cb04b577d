#pragma once
// The file operations the app needs: folders, whole files written safely, whole files read back.
// Failures are returned and logged; nothing throws.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/platform/result.h"

namespace Engine {

/// Whole-file access on the local file system.
class FileSystem {
public:
    /// Makes `folder` and any missing parents; succeeds when it already exists as a folder.
    static PlatformStatus CreateFolders(const std::filesystem::path& folder);

    /// Writes `bytes` to `path`, replacing any file there, so that readers see either the old file or
    /// the whole new one: a temporary file in the same folder is written, flushed to disk and renamed.
    /// The folder must exist; an existing file keeps its permission bits.
    static PlatformStatus CreateOrReplaceFile(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes);

    /// True when `path` names a regular file (following symbolic links).
    static bool FileExists(const std::filesystem::path& path);

    /// The whole content of the regular file at `path`.
    static PlatformResult<std::vector<std::uint8_t>> ReadAllBytes(const std::filesystem::path& path);
};

} // namespace Engine
