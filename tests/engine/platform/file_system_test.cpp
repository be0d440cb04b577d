/*
 * Checks creating folders, replacing a file as a whole, reading one as a whole and telling regular
 * files from everything else, all on a real scratch folder. The tests act through the static
 * FileSystem calls and then look at the disk, at the returned result and at the captured log. A
 * failure is expected to come back as a false result together with an error line in the log. After
 * a write, the list of names in the folder shows whether a temporary file stayed.
 */
#include "engine/platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "test_support.h"

namespace Engine {
namespace {

using PlatformTest::ReadText;
using PlatformTest::ScratchFolder;
using PlatformTest::WriteText;

// Takes the characters of the text only; a string_view made from a literal leaves out the
// terminating zero, so "new" gives three bytes.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

struct FileSystemFixture : ::testing::Test {
    ScratchFolder scratch;
    void SetUp() override {
        // The log capture is static and outlives a single test, so without the clearing below the
        // counts would include lines logged by earlier tests.
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    // Every name in the scratch folder, so a test can see that no temporary file stayed behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted before a test compares
        // them with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileSystemFixture, CreateFoldersMakesParentsAndAcceptsAnExistingFolder) {
    auto folder = scratch.Path() / "a" / "b" / "c";
    EXPECT_TRUE(FileSystem::CreateFolders(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(FileSystem::CreateFolders(folder));
}

TEST_F(FileSystemFixture, CreateFoldersFailsWhenAFileIsInTheWay) {
    WriteText(scratch.Path() / "taken", "x");
    // The first path is the file itself and the second needs that file as a parent folder; both
    // errors must name the entry that is in the way.
    for (auto path : {scratch.Path() / "taken", scratch.Path() / "taken" / "below"}) {
        PlatformStatus status = FileSystem::CreateFolders(path);
        EXPECT_FALSE(status) << path;
        EXPECT_NE(status.error().find("taken"), std::string::npos) << status.error();
    }
    EXPECT_FALSE(FileSystem::CreateFolders({}));
    // Two error lines come from the loop and the third from the empty path above.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Cannot create"), 3);
}

TEST_F(FileSystemFixture, ANewFileIsCreated) {
    auto path = scratch.Path() / "new.bin";
    EXPECT_TRUE(FileSystem::CreateOrReplaceFile(path, Bytes("hello")));
    EXPECT_EQ(ReadText(path), "hello");
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.bin"}));
}

TEST_F(FileSystemFixture, ALongerFileIsReplacedByExactlyTheNewBytes) {
    auto path = scratch.Path() / "picture.jpg";
    // The old content is much longer than the three new bytes, so a write over its start without
    // cutting the rest would leave a visible tail.
    WriteText(path, std::string(5000, 'o'));
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(FileSystem::CreateOrReplaceFile(path, Bytes("new")));
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"picture.jpg"}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file keeps its permission bits";
}

TEST_F(FileSystemFixture, ReplacingIsAtomicForAReaderHoldingTheOldFile) {
    auto path = scratch.Path() / "settings.bin";
    WriteText(path, "old content");
    // The stream is opened before the replacement, so it stays bound to the old file even after
    // the path leads to the new one.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(FileSystem::CreateOrReplaceFile(path, Bytes("new")));
    // The open reader still sees the whole old file: it was renamed over, never truncated.
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "old content");
    EXPECT_EQ(ReadText(path), "new");
}

TEST_F(FileSystemFixture, AnEmptyFileCanBeWritten) {
    auto path = scratch.Path() / "empty";
    EXPECT_TRUE(FileSystem::CreateOrReplaceFile(path, {}));
    EXPECT_TRUE(FileSystem::FileExists(path));
    auto bytes = FileSystem::ReadAllBytes(path);
    // An empty file is a successful read with no bytes, so the result is checked before its
    // content.
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST_F(FileSystemFixture, WritingFailsCleanly) {
    std::filesystem::create_directory(scratch.Path() / "folder");
    struct Case {
        std::filesystem::path path;
        const char* why;
    };
    // "trailing/" has an empty filename(), which leaves no name to write to, although the folder
    // above it exists.
    const Case cases[] = {
        {scratch.Path() / "missing" / "file", "the folder does not exist"},
        {scratch.Path() / "folder", "a folder is in the way"},
        {"", "no path"},
        {scratch.Path() / "trailing/", "no file name"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(FileSystem::CreateOrReplaceFile(c.path, Bytes("x"))) << c.why;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder"})) << "no temporary file is left behind";
    // Each failed write logs exactly one line, which makes four here.
    EXPECT_EQ(Log::Captured().size(), std::size(cases));
}

TEST_F(FileSystemFixture, FileExistsOnlyForRegularFiles) {
    WriteText(scratch.Path() / "file", "x");
    std::filesystem::create_directory(scratch.Path() / "folder");
    std::filesystem::create_symlink(scratch.Path() / "file", scratch.Path() / "link");
    std::filesystem::create_symlink(scratch.Path() / "gone", scratch.Path() / "dangling");
    // A symlink is judged by what it points at: "link" leads to a regular file and counts, while
    // "dangling" leads to a name that does not exist and does not count.
    EXPECT_TRUE(FileSystem::FileExists(scratch.Path() / "file"));
    EXPECT_TRUE(FileSystem::FileExists(scratch.Path() / "link"));
    EXPECT_FALSE(FileSystem::FileExists(scratch.Path() / "dangling"));
    EXPECT_FALSE(FileSystem::FileExists(scratch.Path() / "folder"));
    EXPECT_FALSE(FileSystem::FileExists(scratch.Path() / "missing"));
    EXPECT_FALSE(FileSystem::FileExists(""));
}

TEST_F(FileSystemFixture, ReadAllBytesReadsEverything) {
    std::string content(200000, '\0');
    // The cast keeps the low eight bits of i * 7. Since 7 and 256 share no factor, all 256 byte
    // values appear before the pattern repeats, zero and line breaks among them, so a read that
    // treats the content as text would show.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteText(scratch.Path() / "big", content);
    auto bytes = FileSystem::ReadAllBytes(scratch.Path() / "big");
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
}

TEST_F(FileSystemFixture, ReadAllBytesRefusesWhatIsNoWholeFile) {
    std::filesystem::create_directory(scratch.Path() / "folder");
    // /dev/zero can be opened but has no end, so a read that waits for the end of the file would
    // never return.
    for (std::filesystem::path path : {scratch.Path() / "missing", scratch.Path() / "folder",
                                       std::filesystem::path("/dev/zero"), std::filesystem::path()}) {
        auto bytes = FileSystem::ReadAllBytes(path);
        EXPECT_FALSE(bytes) << path;
    }
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Cannot read"), 4);
}

} // namespace
} // namespace Engine
