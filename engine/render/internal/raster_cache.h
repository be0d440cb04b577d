#pragma once
// Private to the render module: SVG rasters kept on disk between runs, so a start whose pictures
// were all drawn before reads them back instead of parsing and drawing the documents again.
//
// An entry is keyed by the document's content (two 64-bit hashes and the byte count) and, for a
// raster, its pixel size; a second kind of entry keeps the document's own size, so a sprite can be
// laid out without parsing its document. Each file starts with a header that repeats its key and
// ends with a hash of its pixels: a file that does not match (damaged, cut short, of another app or
// an older format) is ignored with a warning, removed and made again. Files are written under a
// temporary name and renamed, so a reader never sees half a file. When the folder grows past its
// bound, the entries used longest ago go first (a hit refreshes an entry's time).

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace Engine::Detail {

/// What an SVG document is known by: hashes of its bytes and their number.
struct ContentKey {
    uint64_t a = 0, b = 0, size = 0;
    /// 48 hexadecimal digits, for file names.
    std::string Hex() const;
    bool operator==(const ContentKey&) const = default;
};

ContentKey KeyOf(std::span<const uint8_t> bytes);

class RasterCache {
public:
    /// The cache the sprites use.
    static RasterCache& Shared();

    /// Keeps entries in `folder` (made when first written), at most `maxBytes` of them; an empty
    /// folder turns the cache off (nothing is read or written).
    void SetFolder(std::filesystem::path folder, uint64_t maxBytes);
    const std::filesystem::path& folder() const { return m_folder; }
    bool enabled() const { return !m_folder.empty(); }

    /// The own size kept for the document `key`, or nothing.
    std::optional<std::pair<double, double>> LoadOwnSize(const ContentKey& key);
    void StoreOwnSize(const ContentKey& key, double width, double height);

    /// Fills `surface` (ARGB32, premultiplied) with the raster of `key` at the surface's size;
    /// false, the surface untouched, when there is none.
    bool LoadRaster(const ContentKey& key, cairo_surface_t* surface);
    /// Keeps the pixels of `surface` as the raster of `key` at its size.
    void StoreRaster(const ContentKey& key, cairo_surface_t* surface);

    /// Bytes of entries now in the folder (scans it).
    uint64_t BytesOnDisk() const;

private:
    std::filesystem::path EntryFile(const ContentKey& key, int width, int height) const;
    bool Read(const std::filesystem::path& file, const ContentKey& key, uint32_t kind, int width, int height,
              uint8_t* pixels, int stride, double* ownWidth, double* ownHeight);
    void Write(const std::filesystem::path& file, const ContentKey& key, uint32_t kind, int width, int height,
               const uint8_t* pixels, int stride, double ownWidth, double ownHeight);
    void Trim();

    std::filesystem::path m_folder;
    uint64_t m_maxBytes = 0;
    std::optional<uint64_t> m_bytes; // what the folder holds, counted at the first write
    bool m_warnedWrite = false;
    uint64_t m_tempCounter = 0;
};

} // namespace Engine::Detail
