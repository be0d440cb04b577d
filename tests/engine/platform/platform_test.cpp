/*
 * Checks which services the static Platform accessors hand out and how work reaches them. A
 * TestPlatform takes over as the current set for its lifetime and gives way to the previous set
 * when destroyed, so instances must nest. Downloads show the other half: a response waits until
 * the host polls.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace Engine {
namespace {

TEST(Platform, ATestPlatformIsCurrentWhileItLivesAndThenThePreviousSetReturns) {
    // Kept in a shared pointer here so that the address stays valid for the last comparison, after
    // both test platforms are gone.
    auto outer = std::make_shared<TestHeadset>();
    PlatformServices services;
    services.headset = outer;
    Platform::SetCurrent(services);
    EXPECT_EQ(&Platform::Headset(), outer.get());
    // Entries left empty were filled with desktop implementations.
    EXPECT_NE(dynamic_cast<DesktopLanguage*>(&Platform::Language()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopGallery*>(&Platform::Gallery()), nullptr);

    {
        TestPlatform platform;
        EXPECT_EQ(&Platform::Headset(), &platform.headset);
        EXPECT_EQ(&Platform::Language(), &platform.language);
        EXPECT_EQ(&Platform::Display(), &platform.display);
        EXPECT_EQ(&Platform::AppInfo(), &platform.appInfo);
        EXPECT_EQ(&Platform::Focus(), &platform.focus);
        EXPECT_EQ(&Platform::Permissions(), &platform.permissions);
        EXPECT_EQ(&Platform::Gallery(), &platform.gallery);
        EXPECT_EQ(&Platform::MediaVolume(), &platform.mediaVolume);
        EXPECT_EQ(&Platform::Downloads(), &platform.downloads);
        {
            // The sets behave like a stack: destroying `inner` brings back `platform`, not the
            // outermost headset.
            TestPlatform inner;
            EXPECT_EQ(&Platform::Headset(), &inner.headset);
        }
        EXPECT_EQ(&Platform::Headset(), &platform.headset);
    }
    EXPECT_EQ(&Platform::Headset(), outer.get());
}

TEST(Platform, PollDownloadsDeliversThroughTheCurrentService) {
    TestPlatform platform;
    int delivered = 0;
    auto download = Platform::Downloads().StartDownload({.url = "https://example.org/a.png"},
                                                        [&](const WebDownload&) { ++delivered; });
    // Respond only prepares the answer. The download is not done and its callback does not run
    // until PollDownloads, so callbacks arrive at a moment the host chooses.
    platform.downloads.Respond("https://example.org/a.png", {1, 2, 3});
    EXPECT_FALSE(download->IsDone());
    Platform::PollDownloads();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(download->Bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Platform, TheDesktopSetTakesTheHostsDataFolder) {
    PlatformTest::ScratchFolder scratch;
    auto services = PlatformServices::Desktop(scratch.Path() / "from-command-line");
    // The folder comes back exactly as given, with no product name or subfolder appended.
    EXPECT_EQ(services.appInfo->GetPersistentDataPath(), scratch.Path() / "from-command-line");
    EXPECT_EQ(services.appInfo->GetProductName(), "Orvale Play");
}

} // namespace
} // namespace Engine
