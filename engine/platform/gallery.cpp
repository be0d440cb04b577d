#include "engine/platform/gallery.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/internal/user_folders.h"
#include "engine/platform/internal/utf8.h"

namespace Engine {
namespace {

constexpr std::string_view kFallbackName = "Picture";
constexpr int kMaxCollisionSuffix = 9999;
constexpr std::string_view kTempPrefix = ".orvale-picture-";
// A half-written picture of a run that ended mid-write (power cut, crash) is this old at the least
// before the next insertion removes it; a younger one may still be another run's write in progress.
constexpr auto kStaleTempAge = std::chrono::hours(1);

PlatformError Fail(std::string message) {
    message.insert(0, "[Platform] [Gallery] ");
    Log::Error(message);
    return {std::move(message)};
}

// Removes the app's own temporary files that a run which ended mid-write left in `folder`: regular
// files named with the temporary prefix and the six random letters, older than an hour. Nothing
// else in the folder is touched, and a failure only means the file stays.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != kTempPrefix.size() + 6 || !name.starts_with(kTempPrefix))
            continue;
        std::error_code entry;
        if (!it->is_regular_file(entry) || it->is_symlink(entry))
            continue;
        const auto written = it->last_write_time(entry);
        if (entry || now - written < kStaleTempAge)
            continue;
        if (std::filesystem::remove(it->path(), entry))
            Log::Warning("[Platform] [Gallery] Removed '" + it->path().string() +
                         "', a picture a run left half-written");
    }
}

bool IsDropped(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return true; // control characters
    if (c == PlatformInternal::kReplacementCharacter || c == 0xFEFF)
        return true; // what invalid UTF-8 decoded to, and byte-order marks
    // Bidirectional controls can make "gpj.exe" look like "exe.jpg" in a file manager.
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        return true;
    constexpr std::string_view kReserved = "/\\<>:\"|?*";
    return c < 0x80 && kReserved.find(static_cast<char>(c)) != std::string_view::npos;
}

void TrimDotsAndSpaces(std::string& name) {
    auto isTrimmed = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && isTrimmed(name.back()))
        name.pop_back();
    size_t start = 0;
    while (start < name.size() && isTrimmed(name[start]))
        ++start;
    name.erase(0, start);
}

void CutToBytes(std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes)
        return;
    size_t cut = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
}

bool IsReservedDeviceName(std::string_view name) {
    // Names that some file systems refuse whatever the extension; the pictures folder may be shared
    // with such a system (a network drive, a memory card).
    std::string base(name.substr(0, name.find('.')));
    std::transform(base.begin(), base.end(), base.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end())
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

std::string MakeSafeFileName(std::string_view title, std::size_t maxBytes) {
    // Room for the stand-in name and a reserved-name mark, whatever the caller asks for.
    maxBytes = std::max<std::size_t>(maxBytes, 8);
    std::u32string codePoints;
    PlatformInternal::DecodeUtf8(title, codePoints);

    std::string name;
    for (char32_t c : codePoints) {
        if (IsDropped(c))
            continue;
        // Runs of dots collapse to one, so ".." can never appear.
        if (c == '.' && !name.empty() && name.back() == '.')
            continue;
        PlatformInternal::AppendUtf8(name, c);
    }
    TrimDotsAndSpaces(name);
    CutToBytes(name, maxBytes - 1);
    TrimDotsAndSpaces(name);
    if (IsReservedDeviceName(name))
        name.insert(name.find('.') == std::string::npos ? name.size() : name.find('.'), "_");
    if (name.empty())
        name = kFallbackName;
    return name;
}

DesktopGallery::DesktopGallery(std::string productName, std::filesystem::path picturesFolder)
    : productName_(std::move(productName)), picturesFolder_(std::move(picturesFolder)) {}

PlatformResult<std::filesystem::path> DesktopGallery::Folder() const {
    if (!picturesFolder_.empty())
        return picturesFolder_ / MakeSafeFileName(productName_);
    auto pictures = PlatformInternal::PicturesFolder();
    if (!pictures)
        return PlatformError{"no pictures folder: neither XDG_PICTURES_DIR nor a home folder is known"};
    return *pictures / MakeSafeFileName(productName_);
}

PlatformResult<std::string> DesktopGallery::InsertImage(std::span<const std::uint8_t> jpegBytes,
                                                        std::string_view title, std::string_view) {
    // Every JPEG starts with the start-of-image marker; anything else would be a broken gallery entry.
    if (jpegBytes.size() < 3 || jpegBytes[0] != 0xFF || jpegBytes[1] != 0xD8)
        return Fail("Refusing to insert '" + std::string(title) + "': the bytes are not a JPEG picture");
    auto folder = Folder();
    if (!folder)
        return Fail("Cannot insert a picture: " + folder.error());
    if (!FileSystem::CreateFolders(*folder))
        return Fail("Cannot insert a picture: the folder '" + folder->string() + "' cannot be made");

    if (cleanedFolders_.insert(*folder).second)
        RemoveStaleTemporaryFiles(*folder);
    const std::string stem = MakeSafeFileName(title);
    // The picture is written whole into a hidden temporary file of the same folder and flushed to
    // disk first; only then does it take a name, in one step that never replaces anything. A write
    // that fails half-way (a full disk) leaves no picture behind, and none is ever overwritten.
    std::string temp = (*folder / ".orvale-picture-XXXXXX").string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail("Cannot write a picture into '" + folder->string() + "': " + std::strerror(errno));
    bool written = WriteAll(fd, jpegBytes) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return Fail("Cannot write '" + temp + "': " + std::strerror(error));
    }
    for (int number = 1; number <= kMaxCollisionSuffix; ++number) {
        std::string name = number == 1 ? stem + ".jpg" : stem + " (" + std::to_string(number) + ").jpg";
        std::filesystem::path path = *folder / name;
        // Taking a name fails when anything (a file, a folder, a symbolic link) already has it.
        int taken = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (taken != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: a hard link is just as exclusive.
            taken = ::link(temp.c_str(), path.c_str());
            if (taken == 0)
                ::unlink(temp.c_str());
        }
        if (taken != 0 && errno == EEXIST)
            continue;
        if (taken != 0) {
            error = errno;
            ::unlink(temp.c_str());
            return Fail("Cannot name the picture '" + path.string() + "': " + std::strerror(error));
        }
        // The new name itself lives in the folder, which is flushed too.
        if (int dir = ::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return path.string();
    }
    ::unlink(temp.c_str());
    return Fail("Cannot insert '" + std::string(title) + "': every file name up to (" +
                std::to_string(kMaxCollisionSuffix) + ") is taken");
}

PlatformResult<std::string> TestGallery::InsertImage(std::span<const std::uint8_t> jpegBytes,
                                                     std::string_view title, std::string_view description) {
    if (failing_)
        return Fail("Cannot insert '" + std::string(title) + "': the test gallery is set to fail");
    pictures_.push_back({{jpegBytes.begin(), jpegBytes.end()}, std::string(title), std::string(description)});
    return "test-gallery/" + std::to_string(pictures_.size());
}

} // namespace Engine
