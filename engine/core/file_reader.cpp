/*
 * Loads a file's bytes either by copying them into a container or by mapping them read-only. Both
 * routes first pass one gate that opens the path, checks type and size on the open descriptor, and
 * hands that descriptor over. The copying route reads to the end of the file and applies the limit
 * a second time, since the size seen at the gate may be out of date. The mapping route maps
 * exactly the size the gate reported.
 */
#include "engine/core/file_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Engine {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string SizeText(std::uint64_t bytes) {
    // The integer division rounds down: 1572864 bytes reads as "1 MiB".
    if (bytes >= kMiB)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

const char* WhatItIs(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Owns a descriptor and closes it at scope exit, so early error returns need no cleanup; a
// negative value means it owns none.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens a regular file of `kind` within its size limit; its size goes to `size`.
Result<int> OpenChecked(const std::filesystem::path& path, FileKind kind, std::uint64_t& size) {
    if (path.empty())
        return Error{"cannot be read: the path is empty"};
    // Non-blocking, so that opening a pipe does not wait for a writer; the type is checked first.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Error{std::string("cannot be read: ") + std::strerror(errno)};
    struct stat info {};
    // Asking the open descriptor rather than the path ties the checks to the very file that is
    // read later, even if the path is replaced in between.
    if (::fstat(file.get(), &info) != 0)
        return Error{std::string("cannot be read: ") + std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{std::string("cannot be read: it is ") + WhatItIs(info.st_mode) + ", not a file"};
    const std::uint64_t limit = MaxFileBytes(kind);
    size = static_cast<std::uint64_t>(info.st_size);
    if (size > limit)
        return Error{"cannot be read: its " + SizeText(size) + " are more than a " +
                     std::string(FileKindName(kind)) + " may be (" + SizeText(limit) + ")"};
    // Ownership passes to the caller, who must close the descriptor; without Release the
    // destructor would close it on this return.
    return file.Release();
}

// Reads into any byte container with resize() and data().
template <class Bytes>
Result<Bytes> Read(const std::filesystem::path& path, FileKind kind) {
    std::uint64_t size = 0;
    Result<int> opened = OpenChecked(path, kind, size);
    if (!opened)
        return Error{opened.error()};
    Descriptor file(*opened);
    const std::uint64_t limit = MaxFileBytes(kind);

    Bytes bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    // For a 10-byte file, once the 10 bytes are in, the buffer grows to 65546 so that the next
    // read can return 0 and end the loop. An empty file grows first, because a read into zero
    // bytes would return 0 as well.
    for (;;) {
        if (done == bytes.size()) {
            // The file may have grown since fstat; read on in steps, within the limit.
            if (bytes.size() >= limit + 1)
                break;
            // One byte past the limit is enough to prove the file too large, so the buffer never
            // grows beyond that.
            bytes.resize(static_cast<size_t>(std::min<std::uint64_t>(limit + 1, bytes.size() + 65536)));
        }
        ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Error{std::string("cannot be read: ") + std::strerror(errno)};
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done > limit)
        return Error{"cannot be read: it grew past what a " + std::string(FileKindName(kind)) + " may be (" +
                     SizeText(limit) + ")"};
    // Drops the unfilled tail left by the last growth, or by a file that shrank after its size was
    // taken.
    bytes.resize(done);
    return bytes;
}

} // namespace

std::uint64_t MaxFileBytes(FileKind kind) {
    switch (kind) {
    case FileKind::Picture:
        return 64 * kMiB;
    case FileKind::Sound:
        return 64 * kMiB;
    case FileKind::SceneData:
        return 16 * kMiB;
    case FileKind::Script:
        return 4 * kMiB;
    case FileKind::Text:
        return 16 * kMiB;
    case FileKind::Font:
        return 32 * kMiB;
    case FileKind::RawData:
        return 64 * kMiB;
    }
    // Reached only by a value outside the enumerators; a limit of 0 then refuses any file that is
    // not empty.
    return 0;
}

std::string_view FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Picture:
        return "picture";
    case FileKind::Sound:
        return "sound";
    case FileKind::SceneData:
        return "scene-data file";
    case FileKind::Script:
        return "script";
    case FileKind::Text:
        return "text resource";
    case FileKind::Font:
        return "font";
    case FileKind::RawData:
        return "data file";
    }
    return "file";
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, FileKind kind) {
    return Read<std::vector<std::uint8_t>>(path, kind);
}

Result<std::string> ReadWholeTextFile(const std::filesystem::path& path, FileKind kind) {
    return Read<std::string>(path, kind);
}

Result<MappedFile> MappedFile::Map(const std::filesystem::path& path, FileKind kind) {
    std::uint64_t size = 0;
    Result<int> opened = OpenChecked(path, kind, size);
    if (!opened)
        return Error{opened.error()};
    // Closed on return; the mapping stays valid without the descriptor.
    const Descriptor file(*opened);
    // mmap rejects a length of zero, so this case gets its own message.
    if (size == 0)
        return Error{"cannot be read: it is empty"};
    void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (data == MAP_FAILED)
        return Error{std::string("cannot be read: ") + std::strerror(errno)};
    MappedFile mapped;
    mapped.m_data = static_cast<const std::uint8_t*>(data);
    mapped.m_size = static_cast<size_t>(size);
    return mapped;
}

MappedFile::~MappedFile() {
    // Null marks an object without a mapping, either default-built or moved from.
    if (m_data)
        ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Self-assignment would otherwise unmap the region and then lose the pointer.
    if (this != &other) {
        if (m_data)
            ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

} // namespace Engine
