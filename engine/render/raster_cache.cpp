/*
 * Keeps drawn pictures, and the pictures' own sizes, as files in one folder, so that a later run
 * can load them instead of drawing again. An entry is found by a key hashed from the source bytes
 * plus the pixel size, and its header repeats both, so a file is checked against what was asked
 * for. Loads and stores of either kind go through Read and Write: Read deletes an entry that fails
 * a check and reports a miss, and Write builds a temporary file and renames it into place. Write
 * also keeps a running byte total, and calls Trim when that passes the limit.
 */
#include "engine/render/internal/raster_cache.h"

#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Engine::Detail {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'R', 'A', 'S', 'T', 'R'};
// Raised whenever the layout of a file or the way a raster is drawn changes, so older entries
// read as foreign and are made again.
constexpr uint32_t kVersion = 1;
// The kind is stored in the header, so these numbers are part of the file layout and fall under
// kVersion too.
constexpr uint32_t kOwnSize = 1;
constexpr uint32_t kRaster = 2;
constexpr const char* kRasterExtension = ".argb";
constexpr const char* kSizeExtension = ".size";

// Written to disk as raw memory, in native byte order. Reordering or resizing a field changes the
// layout, which calls for a new kVersion.
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t kind;
    uint64_t keyA, keyB, keySize;
    int32_t width, height;
    double ownWidth, ownHeight;
    uint64_t payloadBytes;
    uint64_t payloadHash;
    uint64_t headerHash; // of everything above
};
// 88 is the plain sum of the field sizes, so there is no padding, whose undefined bytes would
// otherwise end up in the file and in the header hash.
static_assert(sizeof(FileHeader) == 88);

// `r` must be 1 to 63; at 0 the right shift would be by 64, which is undefined.
uint64_t Rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}

// Spreads every input bit over the whole word. Each step can be undone (a shift-xor, or a
// multiplication by an odd number), so two different inputs never meet in one result.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Four lanes of multiply-rotate over 32-byte blocks: fast enough to check a full-screen raster in
// well under a millisecond, and any changed word changes the result.
uint64_t HashBytes(const uint8_t* p, size_t n, uint64_t seed) {
    constexpr uint64_t k1 = 0x9E3779B185EBCA87ull, k2 = 0xC2B2AE3D27D4EB4Full;
    // Different starting values keep the lanes apart, so equal words in different lanes do not
    // contribute equally.
    uint64_t lane[4] = {seed + k1, seed ^ k2, seed - k1, ~seed};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * l, 8);
            lane[l] = Rotl(lane[l] + w * k2, 31) * k1;
        }
    // Unequal rotations make the sum depend on which lane a value came from.
    uint64_t h = Rotl(lane[0], 1) + Rotl(lane[1], 7) + Rotl(lane[2], 12) + Rotl(lane[3], 18);
    // Bytes after the last full block go in one at a time: for n = 70 two blocks cover 64 bytes
    // and this loop the other 6. Inputs under 32 bytes are hashed entirely here.
    for (; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return Mix(h ^ static_cast<uint64_t>(n));
}

// The check of a raster's pixels, rows of `rowBytes` that lie `stride` apart: hashed as one run
// when the rows are packed, else row by row; nothing to hash gives the seed.
uint64_t PayloadHash(const uint8_t* pixels, int stride, uint64_t rowBytes, int height) {
    constexpr uint64_t kSeed = 0x0A11CE;
    const uint64_t payload = rowBytes * static_cast<uint64_t>(height);
    // Size entries come this way with null pixels and a height of 0, so the pointer must not be
    // touched.
    if (payload == 0)
        return kSeed;
    if (static_cast<uint64_t>(stride) == rowBytes)
        return HashBytes(pixels, payload, kSeed);
    uint64_t hash = kSeed;
    // Each row's hash seeds the next, so swapped rows are noticed and padding is left out. The
    // result differs from the packed branch for the same pixels, so storing and loading a given
    // width must agree on whether rows are packed.
    for (int y = 0; y < height; ++y)
        hash = HashBytes(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), rowBytes, hash);
    return hash;
}

// Works byte by byte with a different scheme from HashBytes, giving the key a second hash that
// does not collide on the same inputs by construction.
uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// Covers the first 80 bytes, payloadHash among them, so it has to be computed after every other
// field is set.
uint64_t HeaderHash(const FileHeader& h) {
    return HashBytes(reinterpret_cast<const uint8_t*>(&h), offsetof(FileHeader, headerHash), 0x5EED);
}

// Loops because read may return fewer bytes than asked for. An interrupted call is repeated; end
// of file before `n` bytes counts as failure, with whatever arrived left in the buffer.
bool ReadAll(int fd, void* into, size_t n) {
    auto* p = static_cast<uint8_t*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// Carries on after a short write from where it stopped. On failure part of the data may already be
// in the file, which is why Write removes its temporary file.
bool WriteAll(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Keeps foreign files in the folder out of the count and the trimming. Temporary files need the
// name search because their extension is the changing part, as in ".tmp-812-3".
bool IsEntry(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    return ext == kRasterExtension || ext == kSizeExtension || file.filename().string().find(".tmp-") != std::string::npos;
}

} // namespace

std::string ContentKey::Hex() const {
    // Three numbers of 16 zero-padded digits and the terminating zero. The fixed width keeps
    // different keys from running together into the same name.
    char text[49];
    std::snprintf(text, sizeof text, "%016llx%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b), static_cast<unsigned long long>(size));
    return text;
}

// Two pictures share entries only if both hashes and the length agree.
ContentKey KeyOf(std::span<const uint8_t> bytes) {
    return ContentKey{HashBytes(bytes.data(), bytes.size(), 0x0A11CE), Fnv1a(bytes.data(), bytes.size()),
                      bytes.size()};
}

RasterCache& RasterCache::Shared() {
    // NOTE: never destroyed, so sprites that outlive static destruction can still ask it.
    static auto* cache = new RasterCache();
    return *cache;
}

// Forgetting the total makes the next successful write count the new folder, and clearing the flag
// allows one warning for it. The folder itself is created by Write, when there is something to
// store.
void RasterCache::SetFolder(std::filesystem::path folder, uint64_t maxBytes) {
    m_folder = std::move(folder);
    m_maxBytes = maxBytes;
    m_bytes.reset();
    m_warnedWrite = false;
}

// A width of 0 or less names the size entry. Otherwise the size is part of the name, so one
// picture can have several rasters side by side, such as "-64x32.argb" and "-128x64.argb" after
// the same key.
std::filesystem::path RasterCache::EntryFile(const ContentKey& key, int width, int height) const {
    if (width <= 0)
        return m_folder / (key.Hex() + kSizeExtension);
    return m_folder / (key.Hex() + "-" + std::to_string(width) + "x" + std::to_string(height) + kRasterExtension);
}

// Asks for a 0 × 0 entry, so Read expects a header and no payload, and the two doubles come from
// the header.
std::optional<std::pair<double, double>> RasterCache::LoadOwnSize(const ContentKey& key) {
    if (!enabled())
        return std::nullopt;
    double w = 0, h = 0;
    if (!Read(EntryFile(key, 0, 0), key, kOwnSize, 0, 0, nullptr, 0, &w, &h))
        return std::nullopt;
    return std::make_pair(w, h);
}

void RasterCache::StoreOwnSize(const ContentKey& key, double width, double height) {
    if (enabled())
        Write(EntryFile(key, 0, 0), key, kOwnSize, 0, 0, nullptr, 0, width, height);
}

// The surface's own dimensions choose the entry, so it must be created at the wanted size
// beforehand, as an image surface of four bytes per pixel.
bool RasterCache::LoadRaster(const ContentKey& key, cairo_surface_t* surface) {
    if (!enabled())
        return false;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // Cairo requires a flush before its pixels are accessed directly, and mark_dirty after they
    // are changed, or it may go on using stale state.
    cairo_surface_flush(surface);
    if (!Read(EntryFile(key, w, h), key, kRaster, w, h, cairo_image_surface_get_data(surface),
              cairo_image_surface_get_stride(surface), nullptr, nullptr))
        return false;
    cairo_surface_mark_dirty(surface);
    return true;
}

// Nothing is reported back: a failed store only means that the next load misses. The own size is
// passed as 0, since Read checks it for size entries alone.
void RasterCache::StoreRaster(const ContentKey& key, cairo_surface_t* surface) {
    if (!enabled())
        return;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    cairo_surface_flush(surface);
    Write(EntryFile(key, w, h), key, kRaster, w, h, cairo_image_surface_get_data(surface),
          cairo_image_surface_get_stride(surface), 0, 0);
}

// Checks run from cheap to costly and stop at the first fault: file type, header, identity,
// length, then pixels. The header's fields are compared only after its hash has matched, and
// `pixels` is not written before the file length is known to be right.
bool RasterCache::Read(const std::filesystem::path& file, const ContentKey& key, uint32_t kind, int width,
                       int height, uint8_t* pixels, int stride, double* ownWidth, double* ownHeight) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // not kept yet
    // Widened to 64 bits first, so width × 4 × height cannot overflow int.
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    const uint64_t payload = rowBytes * static_cast<uint64_t>(height);
    std::string fault;
    FileHeader header{};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer holds for the file being read
    // even if another process renames a new one over it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fault = "not a regular file";
    } else if (!ReadAll(fd, &header, sizeof header)) {
        fault = "shorter than its header";
    } else if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
               header.headerHash != HeaderHash(header)) {
        fault = "not a raster cache file of this version";
    } else if (header.kind != kind || header.keyA != key.a || header.keyB != key.b || header.keySize != key.size ||
               header.width != width || header.height != height || header.payloadBytes != payload) {
        fault = "made for another picture or size";
    } else if (static_cast<uint64_t>(info.st_size) != sizeof header + payload) {
        fault = "of the wrong length";
    } else if (kind == kOwnSize) {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!(header.ownWidth > 0 && header.ownHeight > 0))
            fault = "holding no size";
    } else {
        // Pixels go straight into the caller's buffer, without a copy, so their hash can only be
        // checked once they are already there.
        bool read = true;
        if (static_cast<uint64_t>(stride) == rowBytes) {
            read = ReadAll(fd, pixels, payload);
        } else {
            for (int y = 0; y < height && read; ++y)
                read = ReadAll(fd, pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), rowBytes);
        }
        if (!read)
            fault = "cut short";
        else if (PayloadHash(pixels, stride, rowBytes, height) != header.payloadHash)
            fault = "damaged (its pixels do not match their check)";
        // Clears the rows after a failed read or check, so partial or damaged pixels do not stay
        // in the caller's surface.
        if (!fault.empty() && pixels)
            for (int y = 0; y < height; ++y)
                std::memset(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), 0, rowBytes);
    }
    ::close(fd);
    // Any fault ends as a miss, and the file is removed so that it is not read and reported again
    // at the next load. The error_code form ignores a removal that fails.
    if (!fault.empty()) {
        Log::Warning("Sprite: the cached raster " + file.filename().string() + " is " + fault +
                     "; it is ignored and made again");
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    // Loads of a raster pass null for both, as they do not need the own size.
    if (ownWidth)
        *ownWidth = header.ownWidth;
    if (ownHeight)
        *ownHeight = header.ownHeight;
    // The time of last use orders the entries when the folder is trimmed.
    ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
    return true;
}

// Readers never see a half-written entry under its final name, because that name appears only
// through the rename after all bytes are written and the file is closed.
void RasterCache::Write(const std::filesystem::path& file, const ContentKey& key, uint32_t kind, int width,
                        int height, const uint8_t* pixels, int stride, double ownWidth, double ownHeight) {
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 4;
    const uint64_t payload = rowBytes * static_cast<uint64_t>(height);
    // An entry larger than the whole cache would only push everything else out.
    if (sizeof(FileHeader) + payload > m_maxBytes)
        return;
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.kind = kind;
    header.keyA = key.a;
    header.keyB = key.b;
    header.keySize = key.size;
    header.width = width;
    header.height = height;
    header.ownWidth = ownWidth;
    header.ownHeight = ownHeight;
    header.payloadBytes = payload;
    header.payloadHash = PayloadHash(pixels, stride, rowBytes, height);
    // Must stay the last assignment, since it hashes all the fields before it.
    header.headerHash = HeaderHash(header);

    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Lies next to the final file because rename works only within one filesystem. The process id
    // separates parallel runs, and the counter separates writes within one run.
    const std::filesystem::path temp =
        file.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++m_tempCounter);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A failed open leaves `ok` false, which skips all the writing below.
    bool ok = fd >= 0 && WriteAll(fd, &header, sizeof header);
    if (ok && payload > 0) {
        if (static_cast<uint64_t>(stride) == rowBytes) {
            ok = WriteAll(fd, pixels, payload);
        } else {
            for (int y = 0; y < height && ok; ++y)
                ok = WriteAll(fd, pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), rowBytes);
        }
    }
    // Taken before close and the clean-up, which may change errno.
    const int savedErrno = errno;
    // close can report a write error that was delayed until then, so its failure counts as a
    // failed write.
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        // One warning per folder: a full or read-only disk would otherwise log at every picture.
        if (!m_warnedWrite) {
            m_warnedWrite = true;
            Log::Warning("Sprite: rasters cannot be kept in " + m_folder.string() + " (" +
                         std::strerror(savedErrno != 0 ? savedErrno : errno) + "); pictures are drawn each run");
        }
        return;
    }
    // The first write scans the folder, which already contains the new file, so its size is not
    // added again. Later writes add to the total without a scan, which makes it an estimate until
    // Trim measures the folder.
    if (!m_bytes)
        m_bytes = BytesOnDisk();
    else
        *m_bytes += sizeof header + payload;
    if (*m_bytes > m_maxBytes)
        Trim();
}

// Looks only at the folder itself, not at subfolders. A folder that cannot be opened counts as 0.
uint64_t RasterCache::BytesOnDisk() const {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError) && IsEntry(entry.path()))
            total += entry.file_size(sizeError);
    }
    return total;
}

// Measures the folder afresh instead of relying on m_bytes, since other runs may have added or
// removed entries in the meantime.
void RasterCache::Trim() {
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        uint64_t bytes;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::error_code e;
        if (!entry.is_regular_file(e) || !IsEntry(entry.path()))
            continue;
        Entry item{entry.path(), entry.last_write_time(e), entry.file_size(e)};
        // A temporary file of a minute or less may be another run's write in progress.
        if (entry.path().filename().string().find(".tmp-") != std::string::npos &&
            std::filesystem::file_time_type::clock::now() - item.used < std::chrono::minutes(1))
            continue;
        total += item.bytes;
        entries.push_back(std::move(item));
    }
    // Least recently used first: Read refreshes an entry's time at each hit, so an old raster that
    // is still in use outlives a newer one nobody asks for.
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.used < y.used; });
    // Down to three quarters of the bound, so a run that keeps adding does not trim at every write.
    const uint64_t target = m_maxBytes / 4 * 3;
    // With a limit of 1000 the target is 750. Entries of 300, 300, 300 and 200, oldest first,
    // total 1100: removing one leaves 800, still too much, and removing the second leaves 500 and
    // ends the loop.
    for (const Entry& item : entries) {
        if (total <= target)
            break;
        std::error_code e;
        // Only a file that was really deleted lowers the total; if one cannot be removed, the loop
        // goes on to newer entries.
        if (std::filesystem::remove(item.path, e))
            total -= item.bytes;
    }
    // Replaces the running estimate with the measured figure, from which later writes count on.
    m_bytes = total;
}

} // namespace Engine::Detail
