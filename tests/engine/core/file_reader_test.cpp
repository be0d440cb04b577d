// The checked reader every loader goes through: regular files only, each kind within its limit.

#include "engine/core/file_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace Engine;

// Gives each test an empty scratch folder. The process id in its name keeps test processes running
// side by side apart, and clearing it first removes anything an earlier process with the same id
// left behind.
class FileReaderTest : public ::testing::Test {
protected:
    FileReaderTest() {
        dir = std::filesystem::temp_directory_path() / ("orvale-file-reader-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~FileReaderTest() override { std::filesystem::remove_all(dir); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of the statement, so the bytes are flushed
        // and the file closed before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    std::filesystem::path dir;
};

TEST_F(FileReaderTest, ARegularFileIsReadWhole) {
    // The length is given because the literal holds a zero byte, which would otherwise end the
    // string after one character.
    const std::string bytes("a\0b\nc", 5);
    auto text = ReadWholeTextFile(Write("t.txt", bytes), FileKind::Text);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, bytes);
    // An empty file counts as a successful read of no bytes, whereas mapping one is an error.
    auto raw = ReadWholeFile(Write("empty.png", ""), FileKind::Picture);
    ASSERT_TRUE(raw) << raw.error();
    EXPECT_TRUE(raw->empty());
}

TEST_F(FileReaderTest, WhatIsNoRegularFileIsRefusedBeforeAByteIsRead) {
    // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so a reader that did not look at the file type first would hang here rather than fail.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::filesystem::path path;
        const char* fragment;
    } cases[] = {
        {"a folder (a stream on it reports an absurd size)", dir, "it is a folder, not a file"},
        {"an endless device", "/dev/zero", "it is a device, not a file"},
        {"a pipe with no writer does not block", dir / "pipe", "it is a pipe, not a file"},
        {"a missing file", dir / "missing", "cannot be read: No such file"},
        {"an empty path", {}, "the path is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways of reading are tried with three kinds, since the refusal and its wording must
        // not depend on either.
        for (FileKind kind : {FileKind::Picture, FileKind::Script, FileKind::Text}) {
            auto bytes = ReadWholeFile(c.path, kind);
            ASSERT_FALSE(bytes);
            EXPECT_NE(bytes.error().find(c.fragment), std::string::npos) << bytes.error();
            auto mapped = MappedFile::Map(c.path, kind);
            ASSERT_FALSE(mapped);
            EXPECT_NE(mapped.error().find(c.fragment), std::string::npos) << mapped.error();
        }
    }
}

TEST_F(FileReaderTest, EachKindHasItsSizeLimit) {
    const auto limit = MaxFileBytes(FileKind::Script);
    const auto file = dir / "big.script";
    {
        std::ofstream out(file, std::ios::binary);
        // With a limit of 4 MiB, seeking to offset 4194304 and writing one byte makes the size
        // 4194305.
        out.seekp(static_cast<std::streamoff>(limit));
        out.put('x'); // a sparse file one byte over the limit
    }
    auto over = ReadWholeTextFile(file, FileKind::Script);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("more than a script may be (4 MiB)"), std::string::npos) << over.error();
    // Cut to exactly the limit, the file must be accepted: the bound is inclusive.
    std::filesystem::resize_file(file, limit);
    auto at = ReadWholeTextFile(file, FileKind::Script);
    ASSERT_TRUE(at) << at.error();
    EXPECT_EQ(at->size(), limit);
    EXPECT_TRUE(ReadWholeTextFile(Write("over.txt", std::string(limit + 1, 'x')), FileKind::Text))
        << "a text resource may be larger than a script";
}

// A mapped file holds the same bytes as one read whole, passes the same checks, refuses an empty
// file (a mapping of nothing) and keeps its bytes when moved.
TEST_F(FileReaderTest, AMappedFileHoldsTheBytesAReadWouldGive) {
    // The length is explicit because the first byte is zero; without it the string would be empty.
    const std::string bytes("\0font\x01bytes\xff", 12);
    const auto file = Write("face.ttf", bytes);
    auto mapped = MappedFile::Map(file, FileKind::Font);
    ASSERT_TRUE(mapped) << mapped.error();
    // mapped lives on in its moved-from state, so ownership has to pass completely, or two objects
    // would release one mapping.
    MappedFile moved = std::move(mapped).value();
    const auto view = moved.bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data()), view.size()), bytes);

    auto empty = MappedFile::Map(Write("empty.ttf", ""), FileKind::Font);
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().find("it is empty"), std::string::npos) << empty.error();

    const auto big = dir / "big.ttf";
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(MaxFileBytes(FileKind::Font)));
        out.put('x');
    }
    auto over = MappedFile::Map(big, FileKind::Font);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("more than a font may be (32 MiB)"), std::string::npos) << over.error();
}

} // namespace
