/*
 * Checks the way of a picture from bytes and title to a file in the product's folder: the title is
 * reduced to a plain file name, the start of the bytes is checked, a free name is chosen, and the
 * picture appears there whole or not at all. The fixture points XDG_PICTURES_DIR at a scratch
 * folder, and its tests insert through DesktopGallery and then read the disk back. Two of them
 * break a write with a file-size limit. The rest covers where the pictures folder comes from when
 * that variable is not set, and a double that records pictures in memory.
 */
#include "engine/platform/gallery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include <sys/resource.h>

#include "engine/core/log.h"
#include "engine/platform/internal/user_folders.h"
#include "test_support.h"

namespace Engine {
namespace {

using PlatformTest::ReadText;
using PlatformTest::ScopedEnvironment;
using PlatformTest::ScratchFolder;
using PlatformTest::WriteText;

// Puts FF D8 FF, the bytes a JPEG starts with, before the body so that InsertImage accepts it;
// nothing here needs a picture that can be decoded.
std::vector<std::uint8_t> Jpeg(std::string_view body) {
    std::string text = "\xFF\xD8\xFF" + std::string(body);
    return {text.begin(), text.end()};
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(SafeFileName, HostileTitlesBecomePlainNames) {
    struct Case {
        // A std::string instead of a C pointer, so that a title can hold a zero byte: the row with
        // "nul\0byte" passes the length 8, without which the text would end after "nul".
        std::string title;
        std::string expected;
    };
    // Separators are dropped and dots at either end trimmed: "../../etc/passwd" becomes
    // "....etcpasswd" and then "etcpasswd". A reserved device name is recognised in either letter
    // case and also before an extension, so the underscore goes in front of the dot, as in
    // "con_.txt". A title of which nothing is left becomes "Picture".
    const Case cases[] = {
        {"Orvale_Play_1712345678", "Orvale_Play_1712345678"},
        {"../../etc/passwd", "etcpasswd"},
        {"a/b", "ab"},
        {"a\\b", "ab"},
        {"..", "Picture"},
        {".", "Picture"},
        {"", "Picture"},
        {"   ", "Picture"},
        {"/", "Picture"},
        {".hidden", "hidden"},
        {"trailing. . .", "trailing"},
        {"a..b", "a.b"},
        {"CON", "CON_"},
        {"con.txt", "con_.txt"},
        {"LPT1", "LPT1_"},
        {"COM0", "COM0"}, // only COM1 … COM9 are reserved
        {"CONSOLE", "CONSOLE"},
        {"tab\there", "tabhere"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"bell\a\x7f", "bell"},
        {"<a>:b\"c|d?e*f", "abcdef"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // accented letters stay
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"}, // Arabic too
        {"bad\xFF\xFEutf8", "badutf8"},
        {"\xC0\xAF", "Picture"},            // an overlong '/' is no '/' and is dropped
        {"gpj\xE2\x80\xAE.exe", "gpj.exe"}, // a right-to-left override is dropped
        {"line\xC2\x85next", "linenext"},   // a C1 control
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafeFileName(c.title), c.expected) << "title '" << c.title << "'";
}

TEST(SafeFileName, LongTitlesAreCutBetweenCharacters) {
    EXPECT_EQ(MakeSafeFileName(std::string(300, 'x')), std::string(119, 'x'));
    EXPECT_LE(MakeSafeFileName(std::string(300, 'x'), 40).size(), 40u);

    // 150 two-byte letters: the cut may not split one.
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9";
    std::string cut = MakeSafeFileName(accented, 51);
    // The limit counts bytes, not letters. 50 bytes are 25 whole two-byte letters, while using all
    // 51 would end in half a letter.
    EXPECT_EQ(cut.size(), 50u);
    EXPECT_EQ(cut.substr(0, 2), "\xC3\xA9");
    EXPECT_EQ(cut.substr(48), "\xC3\xA9");

    // A cut that ends on a dot or space is trimmed again.
    EXPECT_EQ(MakeSafeFileName(std::string(10, 'a') + " " + std::string(50, 'b'), 12), "aaaaaaaaaa");
}

// The order of the members matters, since they are built from top to bottom: scratch comes first
// because pictures and folder use its path, and pictures comes before gallery so that the variable
// is already set when the gallery is built.
struct GalleryFixture : ::testing::Test {
    ScratchFolder scratch;
    ScopedEnvironment pictures{"XDG_PICTURES_DIR", scratch.Path().string()};
    DesktopGallery gallery{"Orvale Play"};
    // Where the pictures are expected. The fixture does not create this folder, so a test that
    // needs it before the first insert has to do that itself.
    std::filesystem::path folder = scratch.Path() / "Orvale Play";

    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    // Lists files and folders at every depth, relative to the scratch folder, so that an entry in
    // the wrong place or a leftover temporary file shows up. The names are sorted because the
    // iterator promises no order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
            names.push_back(std::filesystem::relative(entry.path(), scratch.Path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GalleryFixture, PicturesGoIntoTheProductsFolderUnderTheirTitle) {
    auto inserted = gallery.InsertImage(Jpeg("one"), "Orvale_Play_1712345678", "");
    ASSERT_TRUE(inserted) << inserted.error();
    // The result is the full path as a string, with the extension added to the cleaned title.
    EXPECT_EQ(*inserted, (folder / "Orvale_Play_1712345678.jpg").string());
    EXPECT_EQ(ReadText(*inserted), AsText(Jpeg("one")));
}

TEST_F(GalleryFixture, HostileTitlesStayInsideTheFolder) {
    const std::string titles[] = {"../../etc/passwd",    "a/b",        "",
                                  std::string(300, 'y'), "CON",        "ctrl\x01\x02\n\r",
                                  "/absolute/path",      "..\\..\\win"};
    for (const std::string& title : titles) {
        // The title also serves as the body of the picture, so reading the file back shows that it
        // is the one written for this title.
        auto inserted = gallery.InsertImage(Jpeg(title), title, "");
        ASSERT_TRUE(inserted) << inserted.error();
        std::filesystem::path path(*inserted);
        EXPECT_EQ(path.parent_path(), folder) << "title '" << title << "'";
        EXPECT_EQ(ReadText(path), AsText(Jpeg(title)));
    }
    // Nothing was written outside the product's folder.
    for (const std::string& name : Names())
        EXPECT_TRUE(name == "Orvale Play" || name.starts_with("Orvale Play/")) << name;
    // The eight titles give eight different names, and the folder itself is the ninth entry; a
    // collision would not change this count, but a leftover temporary file would.
    EXPECT_EQ(Names().size(), std::size(titles) + 1);
}

TEST_F(GalleryFixture, CollisionsGetNumbersAndNothingIsOverwritten) {
    std::filesystem::create_directories(folder);
    // These files exist before the first insert. "first" finds the plain name taken and gets
    // number 2, "second" has to skip the existing 3 and gets 4, and "third" gets 5.
    WriteText(folder / "Drawing.jpg", "someone else's picture");
    WriteText(folder / "Drawing (3).jpg", "another one");

    std::vector<std::string> paths;
    for (const char* body : {"first", "second", "third"}) {
        auto inserted = gallery.InsertImage(Jpeg(body), "Drawing", "");
        ASSERT_TRUE(inserted) << inserted.error();
        paths.push_back(std::filesystem::path(*inserted).filename().string());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"Drawing (2).jpg", "Drawing (4).jpg", "Drawing (5).jpg"}));
    EXPECT_EQ(ReadText(folder / "Drawing.jpg"), "someone else's picture");
    EXPECT_EQ(ReadText(folder / "Drawing (3).jpg"), "another one");
    EXPECT_EQ(ReadText(folder / "Drawing (2).jpg"), AsText(Jpeg("first")));
    EXPECT_EQ(ReadText(folder / "Drawing (5).jpg"), AsText(Jpeg("third")));
}

TEST_F(GalleryFixture, ASymlinkInTheWayIsNotFollowed) {
    std::filesystem::create_directories(folder);
    WriteText(scratch.Path() / "target", "must stay");
    // The link sits on exactly the name this title would get. A plain open for writing would go
    // through it and change "target", so the link has to count as a taken name.
    std::filesystem::create_symlink(scratch.Path() / "target", folder / "Trap.jpg");
    auto inserted = gallery.InsertImage(Jpeg("x"), "Trap", "");
    ASSERT_TRUE(inserted) << inserted.error();
    EXPECT_EQ(std::filesystem::path(*inserted).filename(), "Trap (2).jpg");
    EXPECT_EQ(ReadText(scratch.Path() / "target"), "must stay");
}

TEST_F(GalleryFixture, BytesThatAreNoJpegAreRefused) {
    // The first two inputs are shorter than the three start bytes, so they also cover a check that
    // has to look at the length before it reads the bytes.
    for (std::vector<std::uint8_t> bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0xFF},
                                            std::vector<std::uint8_t>{'P', 'N', 'G', 0}}) {
        auto inserted = gallery.InsertImage(bytes, "Bad", "");
        EXPECT_FALSE(inserted);
    }
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "not a JPEG"), 3);
    // Not even the product's folder exists, so the bytes are refused before anything is created on
    // disk.
    EXPECT_TRUE(Names().empty());
}

TEST_F(GalleryFixture, AnUnwritableFolderIsAnError) {
    // A regular file at this path makes it impossible to create the folder, even for a user such
    // as root whom missing write permission would not stop.
    WriteText(folder, "a file where the folder should be");
    auto inserted = gallery.InsertImage(Jpeg("x"), "Title", "");
    EXPECT_FALSE(inserted);
    EXPECT_GE(Log::CountContaining(LogLevel::Error, "Cannot insert a picture"), 1);
}

TEST_F(GalleryFixture, AWriteThatFailsHalfWayLeavesNoPictureBehind) {
    ASSERT_TRUE(gallery.InsertImage(Jpeg("kept"), "Drawing", ""));
    // A file-size limit makes the write fail part of the way in, as a full disk would.
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ kills a process that writes past its file-size limit. With the signal
    // ignored the write fails with an error instead, which InsertImage can then report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copies both limits and lowers only the soft one, because an ordinary process cannot raise
    // its hard limit again.
    struct rlimit small = previous;
    // The picture below has 100003 bytes, the body plus the three start bytes, so the limit
    // strikes after the write has begun.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Limit and signal handler belong to the whole process, so both are put back right after this
    // call, before the expectations run. The limit goes first, so that no write can meet the low
    // limit with the default handler in place.
    auto inserted = gallery.InsertImage(Jpeg(std::string(100000, 'z')), "Drawing", "");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(inserted);
    // Neither a numbered second picture nor a temporary file may be left.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Orvale Play", "Orvale Play/Drawing.jpg"}));
    EXPECT_EQ(ReadText(folder / "Drawing.jpg"), AsText(Jpeg("kept")));
}

// EXPECT_EXIT runs its block in a child process, so the lowered limit never applies to the test
// itself, while the files the child writes land in the same scratch folder. The child reaches
// _Exit(0) only if the write did not kill it, and the test then fails because the expected signal
// is missing.
TEST_F(GalleryFixture, AnAppKilledInTheMiddleOfAWriteLeavesNoHalfPictureUnderATitle) {
    ASSERT_TRUE(gallery.InsertImage(Jpeg("kept"), "Drawing", ""));
    // The child is killed by the file-size limit part of the way into the write.
    EXPECT_EXIT(
        {
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_DFL);
            (void)gallery.InsertImage(Jpeg(std::string(100000, 'z')), "Drawing", "");
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    // A killed process cannot clean up, so a temporary file may remain here; what must not exist
    // is a second name ending in ".jpg".
    for (const std::string& name : Names())
        EXPECT_TRUE(!name.ends_with(".jpg") || name == "Orvale Play/Drawing.jpg") << name;
    EXPECT_EQ(ReadText(folder / "Drawing.jpg"), AsText(Jpeg("kept")));
}

TEST_F(GalleryFixture, HalfWrittenPicturesOfAnEarlierRunAreRemovedWhenTheyAreStale) {
    ASSERT_TRUE(gallery.InsertImage(Jpeg("first"), "Drawing", ""));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    const auto place = [&](const std::string& name, bool stale) {
        // The unnamed stream closes at the end of this statement. The time has to be set after
        // that, because writing out the buffered text on closing would make the file look new
        // again.
        std::ofstream(folder / name, std::ios::binary) << "half";
        if (stale)
            std::filesystem::last_write_time(folder / name, old);
    };
    place(".orvale-picture-AbC123", true);   // a run's leftover: removed
    place(".orvale-picture-XyZ789", false);  // another run may still be writing it: kept
    place(".orvale-picture-notours", true);  // not the temporary name's shape: kept
    place("holiday.jpg", true);              // the family's own picture: kept
    // This name has the right shape, with six characters after the last hyphen where "notours" has
    // seven, and it is old as well. It stays because it is a folder and not a file.
    std::filesystem::create_directory(folder / ".orvale-picture-Dir456");
    std::filesystem::last_write_time(folder / ".orvale-picture-Dir456", old);

    // The next run's first picture clears them; later pictures of that run do not look again.
    DesktopGallery nextRun{"Orvale Play"};
    ASSERT_TRUE(nextRun.InsertImage(Jpeg("second"), "Drawing", ""));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Orvale Play", "Orvale Play/.orvale-picture-Dir456",
                                                 "Orvale Play/.orvale-picture-XyZ789",
                                                 "Orvale Play/.orvale-picture-notours", "Orvale Play/Drawing (2).jpg",
                                                 "Orvale Play/Drawing.jpg", "Orvale Play/holiday.jpg"}));
    // Exactly one warning names the removed file.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, ".orvale-picture-AbC123"), 1);
    // A scan would remove this file, since it is stale and its name fits, so finding it after the
    // next insert shows that no second scan took place.
    place(".orvale-picture-Late00", true);
    ASSERT_TRUE(nextRun.InsertImage(Jpeg("third"), "Drawing", ""));
    EXPECT_TRUE(std::filesystem::exists(folder / ".orvale-picture-Late00")) << "scanned again in the same run";
}

TEST_F(GalleryFixture, AGivenPicturesFolderWinsOverTheUsersOne) {
    ScratchFolder other;
    // The second argument replaces the folder from the environment, although XDG_PICTURES_DIR
    // still points at the fixture's scratch folder.
    DesktopGallery headless{"Orvale Play", other.Path()};
    auto inserted = headless.InsertImage(Jpeg("x"), "Shot", "");
    ASSERT_TRUE(inserted) << inserted.error();
    EXPECT_EQ(*inserted, (other.Path() / "Orvale Play" / "Shot.jpg").string());
    EXPECT_TRUE(Names().empty()); // nothing in the user's pictures folder
}

TEST(GalleryFolder, WithoutXdgPicturesDirTheUserDirsFileOrPicturesIsUsed) {
    ScratchFolder scratch;
    // With this variable absent, the lookup goes on to user-dirs.dirs in the config folder and,
    // failing that, to "Pictures" below HOME.
    ScopedEnvironment pictures("XDG_PICTURES_DIR", std::nullopt);
    ScopedEnvironment home("HOME", scratch.Path().string());
    ScopedEnvironment config("XDG_CONFIG_HOME", (scratch.Path() / "config").string());
    DesktopGallery gallery("Orvale Play");

    // The config folder does not exist yet, so only the last choice is left.
    EXPECT_EQ(gallery.Folder().value(), scratch.Path() / "Pictures" / "Orvale Play");

    std::filesystem::create_directories(scratch.Path() / "config");
    WriteText(scratch.Path() / "config" / "user-dirs.dirs",
              "# written by the "
              "desktop\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_PICTURES_DIR=\"$HOME/Immagini\"\n");
    // The same gallery object answers differently once the file exists, so the folder must not be
    // remembered from the first call.
    EXPECT_EQ(gallery.Folder().value(), scratch.Path() / "Immagini" / "Orvale Play");
}

TEST(GalleryFolder, UserDirsLinesAreReadLikeTheDesktopWritesThem) {
    const std::filesystem::path home = "/home/kid";
    struct Case {
        const char* text;
        // nullopt stands for a text that names no usable folder.
        std::optional<std::filesystem::path> expected;
    };
    // A value counts only in quotes and when it starts with a slash or with $HOME, which is
    // replaced by home: "$HOME/Pictures" gives /home/kid/Pictures. Spaces before the name and a
    // carriage return at the end do no harm, and the last line needs no line break.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", home / "Pictures"},
        {"XDG_PICTURES_DIR=\"/data/photos\"", std::filesystem::path("/data/photos")},
        {"  XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", home / "B"}, // the later line wins
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt}, // set to the home itself: switched off
        {"XDG_PICTURES_DIR=\"relative\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$OTHER/x\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
        {"# XDG_PICTURES_DIR=\"$HOME/commented\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformInternal::ParseUserDirsPictures(c.text, home), c.expected) << c.text;
}

TEST(TestGalleryDouble, RecordsPicturesAndCanFail) {
    Log::SetEchoToStderr(false);
    TestGallery gallery;
    auto first = gallery.InsertImage(Jpeg("a"), "Title", "Description");
    ASSERT_TRUE(first);
    // An ASSERT, because the lines below index the first element and must not run on an empty
    // list.
    ASSERT_EQ(gallery.Pictures().size(), 1u);
    EXPECT_EQ(gallery.Pictures()[0].title, "Title");
    EXPECT_EQ(gallery.Pictures()[0].description, "Description");
    EXPECT_EQ(gallery.Pictures()[0].jpegBytes, Jpeg("a"));

    gallery.SetFailing(true);
    EXPECT_FALSE(gallery.InsertImage(Jpeg("b"), "Other", ""));
    // A failing insert records nothing, so the count stays at 1.
    EXPECT_EQ(gallery.Pictures().size(), 1u);
}

} // namespace
} // namespace Engine
