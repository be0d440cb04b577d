// The main menu as shipped: its mute toggle, its communication control and the warning popup it
// carries for every later scene; and the app itself, headless, warning about a plugged headset.

#include "audio/audio_clip_player.h"
#include "audio/comunication_toggle_controller.h"
#include "audio/headset_and_volume_manager.h"
#include "audio/sound_toggle_controller.h"
#include "audio/warning_popup_controller.h"
#include "engine/audio/audio_player.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/host/host.h"
#include "engine/host/host_services.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_toggle.h"
#include "sound_fixture.h"
#include "tweens/tween_alpha.h"

using namespace Engine;
using namespace SoundTesting;
using Priority = SoundEffectsManager::Priority;

namespace {

// Checks the wiring stored in the scene data without firing the event. Target and operation must
// match in the same listener, since the same operation on another object would not reach this one.
bool Wired(const std::vector<PersistentListener>& listeners, const Object* target,
           std::string_view operation) {
    for (const PersistentListener& l : listeners)
        if (l.target.Get() == target && l.operation == operation)
            return true;
    return false;
}

// Expects exactly one component of the type in all open scenes. The expectation does not stop the
// test, and the result is null when none is found, so callers check the pointer before using it.
template <class T>
T* Only(Runtime& runtime) {
    auto found = runtime.FindComponents<T>();
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found.front();
}

class MainMenuSceneTest : public SoundTest {
protected:
    MainMenuSceneTest() {
        // The asset root is shared by the whole process, so the previous one is kept and put back
        // in the destructor.
        previousAssets = Resources::assetRoot();
        Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        Data::Install(*runtime);
        // The shipped table, in English.
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        Orvale::Utilities::Localization::language("English");
    }
    // The order matters. The runtime goes first, so that no scene object still uses an asset when
    // the cache is emptied. The cache is emptied before the root changes back, so that the next
    // test is not served shipped assets from it.
    ~MainMenuSceneTest() override {
        runtime.reset();
        Resources::ClearCache();
        Resources::SetAssetRoot(previousAssets);
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on and can then fail
    // on what the menu should have contained.
    void OpenMainMenu() { ASSERT_TRUE(runtime->LoadSceneNow("MainMenu", SceneLoadMode::Single)); }

    std::filesystem::path previousAssets;
};

TEST_F(MainMenuSceneTest, TheMenuCarriesTheMuteToggleTheCommunicationControlAndThePopup) {
    OpenMainMenu();

    SoundToggleController* sound = Only<SoundToggleController>(*runtime);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->toggle);
    ASSERT_TRUE(sound->tweenAlpha);
    EXPECT_FALSE(sound->tweenAlpha->enabled()) << "the fade waits for the first switch";
    EXPECT_TRUE(Wired(sound->toggle->onValueChanged.persistent, sound, "OnValueChanged"));
    // The menu's theme starts before the toggle is made, so the toggle shows the sound as on.
    EXPECT_FALSE(sound->toggle->isOn()) << "the main theme plays, so the toggle shows sound on";

    ComunicationToggleController* link = Only<ComunicationToggleController>(*runtime);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->on);
    ASSERT_TRUE(link->off);
    auto* press = link->GetComponent<UIButton>();
    ASSERT_NE(press, nullptr);
    EXPECT_TRUE(Wired(press->onClick.persistent, link, "OnTogglePressed"));

    WarningPopupController* popup = Only<WarningPopupController>(*runtime);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(WarningPopupController::Instance(), popup) << "found, not made";
    EXPECT_TRUE(popup->sceneObject().scene()->isPersistent());
    ASSERT_TRUE(popup->popup && popup->title && popup->message && popup->cancelButton && popup->volumeIcon &&
                popup->headsetIcon && popup->alertAudioClipPLayer);
    EXPECT_FALSE(popup->popup->activeSelf());
    EXPECT_FALSE(popup->cancelButton->sceneObject().activeSelf());
    EXPECT_NE(popup->alertAudioClipPLayer->audioClip, nullptr);
    EXPECT_EQ(popup->alertAudioClipPLayer->priority, Priority::soundFX);
    // Every button of the panel closes it.
    int closers = 0;
    // The argument true includes inactive objects. It is needed because the panel is closed and
    // its cancel button is hidden; both the cancel and the OK button must lead to Hide.
    for (UIButton* b : popup->popup->GetComponentsInChildren<UIButton>(true))
        closers += Wired(b->onClick.persistent, popup, "Hide") ? 1 : 0;
    EXPECT_EQ(closers, 2);

    // The control's first frame starts the watcher, and the mute toggle's creation the manager.
    EXPECT_EQ(runtime->FindComponents<SoundEffectsManager>().size(), 1u);
    Step();
    EXPECT_EQ(runtime->FindComponents<HeadsetAndVolumeManager>().size(), 1u);
}

TEST_F(MainMenuSceneTest, TheMuteToggleSwitchesTheThreeChannels) {
    OpenMainMenu();
    Step();
    SoundToggleController* sound = Only<SoundToggleController>(*runtime);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->tweenAlpha->GetComponent<UIImage>()->color().a, 1.0f) << "the waves show sound on";
    sound->toggle->SetIsOn(true);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::mainTheme), 0.0f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::note), 0.0f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::soundFX), 0.0f);
    // Channel volumes change at once, as checked above, but the picture fades, so its alpha is
    // read only after half a second.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(sound->tweenAlpha->GetComponent<UIImage>()->color().a, 0.0f) << "the waves are hidden";
    sound->toggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::mainTheme), 1.0f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::note), 1.0f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::soundFX), 1.0f);
    // The signal channel has no entry even after switching both ways: the mute toggle leaves it to
    // the headset check.
    EXPECT_EQ(Manager().volumes.count(Priority::signal), 0u);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(sound->tweenAlpha->GetComponent<UIImage>()->color().a, 1.0f) << "the waves are shown";
}

TEST_F(MainMenuSceneTest, TheMainThemePlaysSoftlyAndLoopedOnItsChannelAndTheToggleSilencesIt) {
    OpenMainMenu();
    Step();
    std::vector<AudioPlayer*> theme;
    // Looping is what marks the theme here; this scene is expected to have no other looped voice.
    for (auto& v : Manager().voices)
        if (v && v->isPlaying() && v->loop())
            theme.push_back(v.Get());
    ASSERT_EQ(theme.size(), 1u);
    EXPECT_EQ(theme[0]->priority(), static_cast<int>(Priority::mainTheme));
    EXPECT_NEAR(theme[0]->volume(), 0.3f, 1e-6) << "softly: under the sounds";
    SoundToggleController* sound = Only<SoundToggleController>(*runtime);
    ASSERT_NE(sound, nullptr);
    sound->toggle->SetIsOn(true);
    // A voice's volume combines its own level with that of its channel: 0.3 times 0 gives silence,
    // and 0.3 times 1 brings back 0.3. The voice itself is kept throughout.
    EXPECT_EQ(theme[0]->volume(), 0.0f);
    sound->toggle->SetIsOn(false);
    EXPECT_NEAR(theme[0]->volume(), 0.3f, 1e-6);
    // Opening the menu again keeps the one theme going rather than starting another.
    OpenMainMenu();
    Step();
    int playing = 0;
    for (auto& v : Manager().voices)
        playing += v && v->isPlaying() && v->loop() ? 1 : 0;
    EXPECT_EQ(playing, 1);
}

TEST_F(MainMenuSceneTest, AHeadsetPluggedAtStartIsWarnedAboutAndTheOkButtonCloses) {
    // Plugged in before the menu opens, so that the very first check finds it. With no earlier
    // state to compare with, that counts as a change and warns.
    platform.headset.SetPlugged(true);
    OpenMainMenu();
    WarningPopupController* popup = WarningPopupController::Instance();
    // The watcher is made in the menu's first frame, so its first check falls close to 2.0 s,
    // between this look and the one 0.2 s later.
    Seconds(1.9);
    EXPECT_FALSE(popup->popup->activeSelf());
    Seconds(0.2);
    ASSERT_TRUE(popup->popup->activeSelf());
    EXPECT_EQ(popup->title->text(), "Headphones plugged in");
    EXPECT_EQ(popup->message->text(), "Unplug the headphones so the signal comes out of the speaker.");
    EXPECT_TRUE(popup->headsetIcon->activeSelf());
    EXPECT_FALSE(popup->volumeIcon->activeSelf());
    EXPECT_EQ(Manager().GetVolume(Priority::signal), 0.0f);

    UIButton* ok = nullptr;
    for (UIButton* b : popup->popup->GetComponentsInChildren<UIButton>())
        ok = b; // the cancel button is hidden, so the one found is OK
    ASSERT_NE(ok, nullptr);
    // Goes through the listener wired in the scene, so the popup closes only if the button really
    // leads to Hide.
    ok->Press();
    EXPECT_FALSE(popup->popup->activeSelf());
}

TEST_F(MainMenuSceneTest, ThePopupWarnsInLaterScenesAndStaysOneOnReturn) {
    OpenMainMenu();
    // The control creates the watcher in its first frame. Without this step the menu would close
    // before that, and nothing would check the volume in the next scene.
    Step();
    WarningPopupController* popup = WarningPopupController::Instance();
    // Single mode drops the menu with everything in it. The popup and the watcher remain because
    // they live in the persistent scene.
    runtime->OpenScene(std::make_unique<Scene>("Elsewhere"), SceneLoadMode::Single);
    Step();
    EXPECT_TRUE(runtime->FindComponents<SoundToggleController>().empty()) << "the menu is gone";
    platform.mediaVolume.SetVolume(0);
    Seconds(2.0);
    EXPECT_TRUE(popup->popup->activeSelf()) << "the watcher and the popup live on";
    EXPECT_EQ(popup->title->text(), "The sound is off");
    popup->Hide();

    // Drops earlier messages so that the check below sees only what the return to the menu logs.
    Log::ClearCapture();
    OpenMainMenu();
    Step();
    // The message reads front() of a list that is empty when all is well. That does no harm,
    // because the streamed part is evaluated only if the expectation fails.
    EXPECT_TRUE(Log::Captured().empty())
        << "a normal return to the menu is quiet; first message: " << Log::Captured().front().message;
    // The reopened menu brought a popup of its own. It has removed itself by the end of the step,
    // and Instance() still gives the first one.
    EXPECT_EQ(runtime->FindComponents<WarningPopupController>().size(), 1u);
    EXPECT_EQ(WarningPopupController::Instance(), popup);
    EXPECT_EQ(runtime->FindComponents<HeadsetAndVolumeManager>().size(), 1u);
    EXPECT_EQ(runtime->FindComponents<SoundEffectsManager>().size(), 1u);
}

// The app as it starts, headless: the start scene, the language, the main menu.
TEST(AppRunTest, AHeadsetPluggedAtStartIsWarnedAboutTwoSecondsAfterTheMenuOpens) {
    Log::SetEchoToStderr(false);
    // The process id keeps test processes running side by side out of each other's data. The
    // directory is removed first because an id can come round again.
    const auto data =
        std::filesystem::temp_directory_path() / ("orvale-sound-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    HostOptions options;
    options.headless = true;
    options.dataDir = data;
    options.assetDir = ORVALE_ASSET_DIR;
    options.startScene = "Start";
    {
        // The host lives in an inner block so that it is shut down before its data directory is
        // deleted.
        Host host(options);
        ASSERT_TRUE(host.Start());
        ASSERT_NE(host.services()->testPlatform(), nullptr);
        // The test platform exists only once the host has started, but the watcher is not made
        // yet, so the headset is already in at its first check.
        host.services()->testPlatform()->headset.SetPlugged(true);

        ASSERT_TRUE(host.RunUntil(
            [&] { return !host.runtime().FindComponents<HeadsetAndVolumeManager>().empty(); }, 60));
        // Counting starts at the frame in which the watcher first exists, so the time spent on the
        // start scene does not matter.
        const uint64_t watching = host.runtime().frameCount();
        WarningPopupController* popup = WarningPopupController::Instance();
        ASSERT_TRUE(popup->popup);
        // The limit of 180 frames leaves one second beyond the expected two, so a missing warning
        // ends the test instead of hanging it.
        ASSERT_TRUE(host.RunUntil([&] { return popup->popup->activeSelf(); }, 180));
        // Two seconds at 60 frames a second are 120 frames. One frame of tolerance covers where in
        // the frame the watcher was made.
        EXPECT_NEAR(static_cast<double>(host.runtime().frameCount() - watching), 120, 1);
        EXPECT_TRUE(popup->headsetIcon->activeSelf());
        EXPECT_FALSE(popup->title->text().empty());
        int alerts = 0;
        for (const auto& v : SoundEffectsManager::Instance()->voices)
            alerts += v && v->isPlaying() && v->clip() == popup->alertAudioClipPLayer->audioClip ? 1 : 0;
        EXPECT_EQ(alerts, 1);
    }
    std::filesystem::remove_all(data);
}

} // namespace
