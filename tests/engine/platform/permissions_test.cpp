/*
 * Follows a permission request from the question to the moment the app looks again. A request
 * opens a dialog in the test double, an answer closes it and settles the permission, and
 * Platform::DeliverPermissionAnswers then reports each closed dialog as focus lost and regained.
 * Focus is the only signal the fixture listens to, and it rereads the permission at that point.
 * The last tests cover the Android facade over the same service and the desktop version, which
 * shows no dialogs.
 */
#include "engine/platform/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/android.h"
#include "engine/platform/platform.h"

namespace Engine {
namespace {

constexpr std::string_view kStorage = kWriteExternalStoragePermission;

// An export waiting for the user's answer, the way the drawing export waits: it asks, then looks
// at the permission again when the app regains focus.
struct PermissionFixture : ::testing::Test {
    TestPlatform platform;
    std::vector<std::string> focusChanges;
    std::vector<bool> heldWhenFocusReturned;
    // Declared last because the callback writes to the two lists above: they exist before it can
    // run and outlive the connection. `heldWhenFocusReturned` gets one entry per regained focus,
    // holding what the permission check said at that instant.
    FocusConnection connection = platform.focus.Connect([this](bool hasFocus) {
        focusChanges.push_back(hasFocus ? "gained" : "lost");
        if (hasFocus)
            heldWhenFocusReturned.push_back(Platform::Permissions().HasPermission(kStorage));
    });

    void SetUp() override { Log::SetEchoToStderr(false); }
};

TEST_F(PermissionFixture, AnOpenDialogDeliversNothingUntilAnswered) {
    platform.permissions.RequestPermission(kStorage);
    EXPECT_EQ(platform.permissions.OpenDialogs(), (std::vector<std::string>{std::string(kStorage)}));
    Platform::DeliverPermissionAnswers();
    EXPECT_TRUE(focusChanges.empty());

    // Answering and delivering are separate steps. Answer closes the dialog, but no focus change
    // is seen until the host makes its delivery call, and a second delivery adds nothing.
    EXPECT_TRUE(platform.permissions.Answer(true));
    EXPECT_TRUE(platform.permissions.OpenDialogs().empty());
    EXPECT_TRUE(focusChanges.empty()) << "the host delivers the answer, not the double";
    Platform::DeliverPermissionAnswers();
    EXPECT_EQ(focusChanges, (std::vector<std::string>{"lost", "gained"}));
    EXPECT_EQ(heldWhenFocusReturned, (std::vector<bool>{true}));

    Platform::DeliverPermissionAnswers();
    EXPECT_EQ(focusChanges.size(), 2u) << "an answer is delivered once";
}

// A refusal brings the same lost and gained pair as a grant, so waiting code must check the
// permission and not take returning focus as a yes.
TEST_F(PermissionFixture, RefusingLeavesThePermissionMissingWhenFocusReturns) {
    platform.permissions.RequestPermission(kStorage);
    EXPECT_TRUE(platform.permissions.Answer(false));
    Platform::DeliverPermissionAnswers();
    EXPECT_EQ(focusChanges, (std::vector<std::string>{"lost", "gained"}));
    EXPECT_EQ(heldWhenFocusReturned, (std::vector<bool>{false}));
    EXPECT_FALSE(platform.permissions.Answer(true)) << "no dialog is open any more";
}

TEST_F(PermissionFixture, PresetAnswersCloseTheDialogAtOnce) {
    struct Case {
        PermissionAnswer answer;
        bool held;
    };
    for (const Case c : {Case{PermissionAnswer::Grant, true}, Case{PermissionAnswer::Refuse, false}}) {
        // The Grant case leaves the permission held, and a held permission opens no dialog.
        // Without this reset the Refuse case would see no focus change at all.
        platform.permissions.SetHeld(kStorage, false);
        platform.permissions.SetAnswer(c.answer);
        heldWhenFocusReturned.clear();
        platform.permissions.RequestPermission(kStorage);
        EXPECT_TRUE(platform.permissions.OpenDialogs().empty());
        Platform::DeliverPermissionAnswers();
        EXPECT_EQ(heldWhenFocusReturned, (std::vector<bool>{c.held}));
    }
}

// The request is still recorded in Requests, although no dialog opens and there is no answer to
// deliver.
TEST_F(PermissionFixture, AHeldPermissionShowsNoDialog) {
    platform.permissions.SetHeld(kStorage, true);
    platform.permissions.RequestPermission(kStorage);
    EXPECT_TRUE(platform.permissions.OpenDialogs().empty());
    EXPECT_EQ(platform.permissions.TakeAnsweredDialogs(), 0);
    EXPECT_EQ(platform.permissions.Requests().size(), 1u);
}

TEST_F(PermissionFixture, EachAnsweredDialogIsOneFocusPair) {
    platform.permissions.RequestPermission(kStorage);
    platform.permissions.RequestPermission("android.permission.CAMERA");
    // One Answer call settles both open dialogs: two dialogs give four focus events, and CAMERA is
    // granted along with storage.
    platform.permissions.Answer(true);
    Platform::DeliverPermissionAnswers();
    EXPECT_EQ(focusChanges, (std::vector<std::string>{"lost", "gained", "lost", "gained"}));
    EXPECT_TRUE(platform.permissions.HasPermission("android.permission.CAMERA"));
}

// The facade keeps no permission state of its own that could differ: the request reaches the
// current platform's service, and the grant is visible through the application context as well as
// the activity.
TEST_F(PermissionFixture, TheAndroidFacadeAsksTheCurrentService) {
    Android::Activity activity = Android::currentActivity();
    EXPECT_EQ(activity.checkSelfPermission(Android::Manifest::permission::WRITE_EXTERNAL_STORAGE),
              Android::PackageManager::PERMISSION_DENIED);
    activity.requestPermissions({Android::Manifest::permission::WRITE_EXTERNAL_STORAGE});
    EXPECT_EQ(platform.permissions.Requests(), (std::vector<std::string>{std::string(kStorage)}));
    platform.permissions.Answer(true);
    EXPECT_EQ(Android::getApplicationContext().checkSelfPermission(kStorage),
              Android::PackageManager::PERMISSION_GRANTED);
}

TEST(Permissions, TheDesktopHoldsStorageAndRefusesTheRestWithoutADialog) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    DesktopPermissions desktop;
    EXPECT_TRUE(desktop.HasPermission(kStorage));
    desktop.RequestPermission(kStorage);
    EXPECT_EQ(Log::Captured().size(), 0u);

    EXPECT_FALSE(desktop.HasPermission("android.permission.CAMERA"));
    desktop.RequestPermission("android.permission.CAMERA");
    EXPECT_FALSE(desktop.HasPermission("android.permission.CAMERA"));
    // Two checks and one request have been made for CAMERA by now, and together they leave a
    // single warning. No answered dialog is counted, so a refusal here brings no focus change.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "android.permission.CAMERA"), 1);
    EXPECT_EQ(desktop.TakeAnsweredDialogs(), 0);
}

} // namespace
} // namespace Engine
