#pragma once
// The device's picture gallery: exported drawings are added to it as JPEG files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/result.h"

namespace Engine {

/// A file name stem made from a user-visible title that is safe in any folder: no path separators,
/// "..", control or bidirectional-override characters, reserved characters or invalid UTF-8; no
/// leading or trailing dots and spaces; not a reserved device name; at most `maxBytes` bytes of UTF-8
/// (cut between characters); never empty ("Picture" stands in).
std::string MakeSafeFileName(std::string_view title, std::size_t maxBytes = 120);

/// Adds pictures to the gallery.
class GalleryService {
public:
    virtual ~GalleryService() = default;
    /// Adds the JPEG `jpegBytes` under `title`; gives where it went, or an error (logged).
    /// Nothing already in the gallery is ever replaced.
    virtual PlatformResult<std::string> InsertImage(std::span<const std::uint8_t> jpegBytes,
                                                    std::string_view title, std::string_view description) = 0;
};

/// Writes each picture as a new file in the user's pictures folder ($XDG_PICTURES_DIR, the folder
/// named in user-dirs.dirs, or ~/Pictures), in a subfolder named after the product. The file is
/// "<safe title>.jpg", or "<safe title> (2).jpg", " (3)"… when the name is taken; the description
/// is not stored. The bytes go into a hidden temporary file of the folder, are flushed to disk and
/// only then take the name (a rename that never replaces), so a failed write leaves nothing behind.
class DesktopGallery final : public GalleryService {
public:
    /// `picturesFolder` replaces the user's pictures folder when not empty (headless runs, tests).
    explicit DesktopGallery(std::string productName, std::filesystem::path picturesFolder = {});

    PlatformResult<std::string> InsertImage(std::span<const std::uint8_t> jpegBytes, std::string_view title,
                                            std::string_view description) override;

    /// The folder pictures go to now; the environment is read at each call.
    PlatformResult<std::filesystem::path> Folder() const;

private:
    std::string productName_;
    std::filesystem::path picturesFolder_;
    // Folders whose leftover temporary pictures this gallery has already removed: the scan runs at
    // the first insertion into a folder, once a run, not for every picture.
    std::set<std::filesystem::path> cleanedFolders_;
};

/// Keeps inserted pictures in memory for a test to look at; can be made to fail.
class TestGallery final : public GalleryService {
public:
    /// One inserted picture as it was given.
    struct Picture {
        std::vector<std::uint8_t> jpegBytes;
        std::string title;
        std::string description;
    };

    PlatformResult<std::string> InsertImage(std::span<const std::uint8_t> jpegBytes, std::string_view title,
                                            std::string_view description) override;

    /// Makes later insertions fail (true) or succeed (false).
    void SetFailing(bool failing) { failing_ = failing; }
    /// The pictures inserted so far, oldest first.
    const std::vector<Picture>& Pictures() const { return pictures_; }

private:
    std::vector<Picture> pictures_;
    bool failing_ = false;
};

} // namespace Engine
