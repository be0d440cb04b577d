#include "engine/platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace Engine {
namespace {

PlatformError Fail(std::string message) {
    message.insert(0, "[Platform] ");
    Log::Error(message);
    return {std::move(message)};
}

std::string Describe(int error) {
    return std::strerror(error);
}

// Closes the descriptor when it goes out of scope unless it was released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    /// Closes now and reports the result, since a failed close can mean lost data.
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; some file systems refuse fsync on folders, which is harmless.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

PlatformStatus FileSystem::CreateFolders(const std::filesystem::path& folder) {
    if (folder.empty())
        return Fail("Cannot create a folder with an empty path");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Fail("Cannot create folder '" + folder.string() + "': " + error.message());
    if (!std::filesystem::is_directory(folder, error))
        return Fail("Cannot create folder '" + folder.string() + "': a file of that name is in the way");
    return PlatformStatus::Ok();
}

PlatformStatus FileSystem::CreateOrReplaceFile(const std::filesystem::path& path,
                                               std::span<const std::uint8_t> bytes) {
    if (path.empty() || !path.has_filename())
        return Fail("Cannot write a file without a file name: '" + path.string() + "'");
    const std::filesystem::path folder = path.parent_path();

    // An existing file keeps its mode; a new one gets the usual 0666 less the process's umask.
    mode_t mode = 0666;
    struct stat existing {};
    bool keepMode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (keepMode)
        mode = existing.st_mode & 07777;

    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter.fetch_add(1)));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST)
            return Fail("Cannot write '" + path.string() + "': " + Describe(errno));
    }
    if (fd < 0)
        return Fail("Cannot write '" + path.string() + "': no free temporary name");
    FileDescriptor file(fd);

    int error = 0;
    bool written = WriteAll(file.get(), bytes, error);
    // Each later step runs only while all went well, and the first failure's errno is kept.
    auto step = [&](bool succeeded) {
        if (written && !succeeded) {
            error = errno;
            written = false;
        }
    };
    // The umask applied at creation may have cleared bits the old file had; fchmod sets them exactly.
    if (written && keepMode)
        step(::fchmod(file.get(), mode) == 0);
    if (written)
        step(::fsync(file.get()) == 0);
    step(file.Close() == 0);
    if (!written) {
        ::unlink(temporary.c_str());
        return Fail("Cannot write '" + path.string() + "': " + Describe(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return Fail("Cannot replace '" + path.string() + "': " + Describe(error));
    }
    SyncFolder(folder);
    return PlatformStatus::Ok();
}

bool FileSystem::FileExists(const std::filesystem::path& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

PlatformResult<std::vector<std::uint8_t>> FileSystem::ReadAllBytes(const std::filesystem::path& path) {
    if (path.empty())
        return Fail("Cannot read a file with an empty path");
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return Fail("Cannot read '" + path.string() + "': " + Describe(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return Fail("Cannot read '" + path.string() + "': " + Describe(errno));
    // Devices and pipes have no end to read to; only regular files are whole files.
    if (!S_ISREG(info.st_mode))
        return Fail("Cannot read '" + path.string() + "': not a regular file");

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Fail("Cannot read '" + path.string() + "': " + Describe(errno));
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    return bytes;
}

} // namespace Engine
