/*
 * Checks where the desktop app keeps its data, how it reads the clock, and how the settable test
 * version behaves. The data folder is the host's choice if one is set, else XDG_DATA_HOME with the
 * product name, else the usual place under HOME. Asking for the path also makes the folder, so the
 * tests look at the disk after the call. The tests of default paths redirect the environment to a
 * scratch folder before they build the object, which keeps them out of the user's real data.
 */
#include "engine/platform/app_info.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/log.h"
#include "test_support.h"

namespace Engine {
namespace {

using PlatformTest::ScopedEnvironment;
using PlatformTest::ScratchFolder;

TEST(AppInfo, TheDataFolderIsUnderXdgDataHomeAndIsMade) {
    ScratchFolder scratch;
    ScopedEnvironment dataHome("XDG_DATA_HOME", scratch.Path().string());
    DesktopAppInfo info;
    EXPECT_EQ(info.GetPersistentDataPath(), scratch.Path() / "Orvale Play");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path() / "Orvale Play"));
}

// The XDG rules call for absolute paths and have relative ones ignored. Following this one would
// make the data folder depend on the current directory.
TEST(AppInfo, ARelativeXdgDataHomeIsIgnoredForTheHomeFolder) {
    ScratchFolder scratch;
    ScopedEnvironment dataHome("XDG_DATA_HOME", "relative/share");
    ScopedEnvironment home("HOME", scratch.Path().string());
    DesktopAppInfo info;
    EXPECT_EQ(info.GetPersistentDataPath(), scratch.Path() / ".local" / "share" / "Orvale Play");
    EXPECT_TRUE(std::filesystem::is_directory(info.GetPersistentDataPath()));
}

// A folder chosen by the host is used as given, without the product name added. An empty path
// clears the choice.
TEST(AppInfo, TheHostsFolderReplacesTheDefaultUntilCleared) {
    ScratchFolder scratch;
    ScopedEnvironment dataHome("XDG_DATA_HOME", (scratch.Path() / "xdg").string());
    DesktopAppInfo info;
    info.SetDataFolder(scratch.Path() / "chosen");
    EXPECT_EQ(info.GetPersistentDataPath(), scratch.Path() / "chosen");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path() / "chosen"));
    info.SetDataFolder({});
    EXPECT_EQ(info.GetPersistentDataPath(), scratch.Path() / "xdg" / "Orvale Play");
}

TEST(AppInfo, AFolderThatCannotBeMadeIsLoggedNotFatal) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    ScratchFolder scratch;
    // A plain file stands where a parent folder is needed, so creation fails whatever the user's
    // permissions are.
    PlatformTest::WriteText(scratch.Path() / "file", "in the way");
    DesktopAppInfo info;
    info.SetDataFolder(scratch.Path() / "file" / "data");
    // The path is still returned, so a caller cannot tell from it that the folder is missing; the
    // log has the error.
    EXPECT_EQ(info.GetPersistentDataPath(), scratch.Path() / "file" / "data");
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Cannot create folder"), 1);
}

// The reading is bracketed by two others, since the second may change between calls and a plain
// comparison would then fail now and then.
TEST(AppInfo, EpochSecondsAreTheWallClockWithTheFractionDropped) {
    using namespace std::chrono;
    DesktopAppInfo info;
    auto before = floor<seconds>(system_clock::now()).time_since_epoch().count();
    auto epoch = info.GetEpochSeconds();
    auto after = floor<seconds>(system_clock::now()).time_since_epoch().count();
    EXPECT_LE(before, epoch);
    EXPECT_LE(epoch, after);
}

TEST(AppInfo, TheDoubleReportsWhatItIsSet) {
    TestAppInfo info;
    EXPECT_EQ(info.GetProductName(), "Orvale Play");
    info.SetProductName("Two Words");
    info.SetEpochSeconds(1234567890);
    info.SetPersistentDataPath("somewhere");
    EXPECT_EQ(info.GetProductName(), "Two Words");
    EXPECT_EQ(info.GetEpochSeconds(), 1234567890);
    EXPECT_EQ(info.GetPersistentDataPath(), "somewhere");
}

// The test version also starts as not mobile, so a test that needs a phone has to ask for it.
TEST(AppInfo, OnlyAMobileDeviceSaysItIsMobile) {
    EXPECT_FALSE(DesktopAppInfo().IsMobilePlatform());
    TestAppInfo info;
    EXPECT_FALSE(info.IsMobilePlatform());
    info.SetMobilePlatform(true);
    EXPECT_TRUE(info.IsMobilePlatform());
}

} // namespace
} // namespace Engine
