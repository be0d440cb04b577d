/*
 * Drives the headset and volume watcher against a fake platform and looks at what it changes: the
 * warning popup, the signal channel's volume and the watcher's two flags. A test sets the platform
 * state, lets simulated time pass until a check is due or calls ForceDetect, then reads the popup,
 * the voices or the recorded mix. The checks come every two seconds counted from the watcher's
 * creation, so the moment of the first Watcher() call fixes when they fall. The second fixture
 * adds the communication control, whose look depends on the same flags.
 */
#include "audio/headset_and_volume_manager.h"

#include "audio/audio_clip_player.h"
#include "audio/comunication_toggle_controller.h"
#include "audio/detect_volume.h"
#include "audio/warning_popup_controller.h"
#include "engine/core/scene.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "sound_fixture.h"

using namespace Engine;
using namespace SoundTesting;
using Priority = SoundEffectsManager::Priority;

namespace {

/// A warning popup built as the main menu carries it, with a short alert clip of its own.
struct Popup {
    WarningPopupController* controller = nullptr;
    SceneObject* panel = nullptr;
    TextLabel* title = nullptr;
    TextLabel* message = nullptr;
    UIButton* cancel = nullptr;
    SceneObject* volumeIcon = nullptr;
    SceneObject* headsetIcon = nullptr;
    AudioClipPlayer* alert = nullptr;
    // The level is 0.1 and the length half a second. The level differs from the 0.25 used for
    // signals, so the two can be told apart in the mix, and the length limits how long Playing()
    // counts a voice.
    std::shared_ptr<AudioClip> alertClip = Dc(0.1f, 0.5, "alert");

    bool shown() const { return panel->activeSelf(); }
};

SceneObject* Child(SceneObject* parent, const char* name) {
    auto* o = SceneObject::Create(name);
    o->transform.SetParent(&parent->transform);
    return o;
}

Popup MakePopup() {
    Popup p;
    auto* root = SceneObject::Create("WarningPopup");
    // The root stays inactive while the parts are made and wired, and is switched on last, so the
    // controller becomes active with its fields already filled.
    root->SetActive(false);
    p.controller = root->AddComponent<WarningPopupController>();
    p.panel = Child(root, "Popup");
    p.panel->SetActive(false);
    p.title = Child(p.panel, "Title")->AddComponent<TextLabel>();
    p.message = Child(p.panel, "Message")->AddComponent<TextLabel>();
    p.cancel = Child(p.panel, "CancelButton")->AddComponent<UIButton>();
    p.volumeIcon = Child(p.panel, "VolumeIcon");
    p.headsetIcon = Child(p.panel, "HeadsetIcon");
    p.alert = Child(root, "Alert")->AddComponent<AudioClipPlayer>();
    p.alert->audioClip = p.alertClip;
    p.controller->popup = p.panel;
    p.controller->title = p.title;
    p.controller->message = p.message;
    p.controller->cancelButton = p.cancel;
    p.controller->volumeIcon = p.volumeIcon;
    p.controller->headsetIcon = p.headsetIcon;
    p.controller->alertAudioClipPLayer = p.alert;
    root->SetActive(true);
    return p;
}

class HeadsetAndVolumeTest : public SoundTest {
protected:
    // The popup is built after the SoundTest base, which sets up the runtime, and before any test
    // body runs. The watcher therefore finds this popup instead of having a bare one made.
    HeadsetAndVolumeTest() : popup(MakePopup()) {}

    // The first call creates the watcher and so starts its two-second rhythm. Tests that need a
    // state to be there from the beginning set the platform before calling this.
    HeadsetAndVolumeManager& Watcher() { return *HeadsetAndVolumeManager::Instance(); }

    /// Voices of the manager now playing `clip`.
    int Playing(const std::shared_ptr<AudioClip>& clip) {
        // Slots in the voice list can be empty, so each is tested before use. Two voices with the
        // same clip count as two, which is how a repeated alert shows up.
        int n = 0;
        for (const auto& v : Manager().voices)
            if (v && v->isPlaying() && v->clip() == clip)
                ++n;
        return n;
    }

    /// What the popup shows: title, message, and which of the pictures and the cancel button.
    struct Look {
        std::string title;
        std::string message;
        bool volumeIcon;
        bool headsetIcon;
    };
    // The cancel button must be hidden in every look. Some tests switch it on by hand first, so
    // that this check fails if the popup's setup does not turn it off.
    void ExpectLook(const Look& look) {
        EXPECT_EQ(popup.title->text(), look.title);
        EXPECT_EQ(popup.message->text(), look.message);
        EXPECT_EQ(popup.volumeIcon->activeSelf(), look.volumeIcon);
        EXPECT_EQ(popup.headsetIcon->activeSelf(), look.headsetIcon);
        EXPECT_FALSE(popup.cancel->sceneObject().activeSelf()) << "no warning shows the cancel button";
    }

    // These are the test table's texts, found through keys such as "HeadsetPopupTitle"; the
    // shipped wording is not used here.
    static inline const Look kHeadset{"Headset title", "Headset message", false, true};
    static inline const Look kVolume{"Volume title", "Volume message", true, false};
    static inline const Look kReady{"Ready title", "Ready message", false, false};

    Popup popup;
};

TEST_F(HeadsetAndVolumeTest, TheWatcherSurvivesSceneChangesAndChecksEveryTwoSeconds) {
    HeadsetAndVolumeManager& w = Watcher();
    EXPECT_EQ(w.sceneObject().name, "HeadsetAndVolumeManager (SingleIstance)");
    EXPECT_TRUE(w.sceneObject().scene()->isPersistent());
    EXPECT_TRUE(popup.controller->sceneObject().scene()->isPersistent());
    EXPECT_TRUE(w.IsInvoking("detectPluggedHeadset"));
    EXPECT_TRUE(w.IsInvoking("detectVolume"));
    // Asks the map itself and not GetVolume, because the question is whether the channel was ever
    // set, not which volume it has.
    EXPECT_EQ(Manager().volumes.count(Priority::signal), 0u);
    // 1.9 s and then 0.2 s more place the two looks on either side of the check at 2.0 s.
    Seconds(1.9);
    EXPECT_EQ(Manager().volumes.count(Priority::signal), 0u) << "no check before detectDeltaTime";
    Seconds(0.2);
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::signal), 1.0f) << "the first headset check sets the signal";
    EXPECT_FALSE(popup.shown());
}

TEST_F(HeadsetAndVolumeTest, AHeadsetPluggedAtStartIsWarnedAboutAndSilencesTheSignal) {
    platform.headset.SetPlugged(true);
    Watcher();
    Seconds(1.9);
    EXPECT_FALSE(popup.shown());
    Seconds(0.2);
    ASSERT_TRUE(popup.shown());
    ExpectLook(kHeadset);
    EXPECT_EQ(Playing(popup.alertClip), 1) << "shown with its alert, on the effects channel";
    EXPECT_EQ(Manager().GetVolume(Priority::signal), 0.0f);
    EXPECT_TRUE(Watcher().HeadsetDetected());

    // A signal sent while the headset is plugged in is silent; the alert is still heard.
    Seconds(1.0);
    // The alert began at the 2.0 s check and lasts 0.5 s, so by now, about 3.1 s, it is over. Only
    // the signal could be heard in this window, and its half second is 24000 samples at 48000 a
    // second.
    const int64_t sent = NextBlock();
    Manager().Play(Dc(0.25f, 0.5), Priority::signal, 0);
    Seconds(0.5);
    auto mix = Mix();
    EXPECT_TRUE(Holds(mix, sent, sent + 24000, 0.0f));
}

TEST_F(HeadsetAndVolumeTest, OnlyTheChangeIntoAPluggedHeadsetWarns) {
    Watcher();
    platform.headset.SetPlugged(true);
    Seconds(2.0);
    ASSERT_TRUE(popup.shown());
    popup.controller->Hide();
    EXPECT_FALSE(popup.shown());

    // Four seconds hold two more checks with the headset still in. The popup was hidden by hand
    // above, so it would be visible again if either of them had warned.
    Seconds(4.0);
    EXPECT_FALSE(popup.shown()) << "quiet while the headset stays in";
    EXPECT_EQ(Manager().GetVolume(Priority::signal), 0.0f);

    platform.headset.SetPlugged(false);
    Seconds(2.0);
    EXPECT_FALSE(popup.shown()) << "unplugging shows nothing";
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::signal), 1.0f) << "the signal is back at the next check";
    EXPECT_FALSE(Watcher().HeadsetDetected());

    platform.headset.SetPlugged(true);
    Seconds(2.0);
    EXPECT_TRUE(popup.shown()) << "plugged in again: a new warning";
}

TEST_F(HeadsetAndVolumeTest, TheSignalIsSilencedWithinOnePeriodOfPluggingIn) {
    SoundEffectsManager& m = Manager();
    Watcher();
    Seconds(2.0); // the first check: no headset, signal at 1
    m.Play(Dc(0.25f, 6.0), Priority::signal, 0);
    Seconds(0.5);
    platform.headset.SetPlugged(true);
    const int64_t plugged = NextBlock();
    Seconds(2.0); // the next check comes 1.5 s later
    auto mix = Mix();
    // Checks fall at 2.0 s and 4.0 s and the headset goes in at 2.5 s, which leaves 1.5 s, or
    // 72000 samples. The margin of 800 samples is one frame on either side of the change, and the
    // window after it ends well inside the alert's 24000 samples.
    const int64_t check = plugged + 72000;
    // The signal was started with level 0.25 and lasts 6 s, so it cannot end by itself before the
    // check. Its silence afterwards comes from the channel volume.
    EXPECT_TRUE(Holds(mix, plugged, check - 800, 0.25f)) << "until the check the signal plays on";
    EXPECT_TRUE(Holds(mix, check + 800, check + 8000, 0.1f)) << "from the check on only the alert sounds";
}

TEST_F(HeadsetAndVolumeTest, OnlyTheChangeToZeroVolumeWarns) {
    Watcher();
    platform.mediaVolume.SetVolume(0);
    Seconds(2.0);
    ASSERT_TRUE(popup.shown());
    ExpectLook(kVolume);
    EXPECT_TRUE(Watcher().VolumeMuted());
    popup.controller->Hide();
    Seconds(2.0);
    EXPECT_FALSE(popup.shown());

    platform.mediaVolume.SetVolume(7);
    Seconds(2.0);
    EXPECT_FALSE(popup.shown()) << "raising the volume shows nothing";
    EXPECT_FALSE(Watcher().VolumeMuted());
    platform.mediaVolume.SetVolume(0);
    Seconds(2.0);
    EXPECT_TRUE(popup.shown()) << "down to zero again: a second warning";
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::signal), 1.0f) << "the volume check leaves the signal be";
}

TEST_F(HeadsetAndVolumeTest, BothChecksInOneTickRunHeadsetFirstAndTheVolumeTextsWin) {
    Watcher();
    Seconds(2.0);
    // Switched on by hand so that ExpectLook also proves that the warning hides it again.
    popup.cancel->sceneObject().SetActive(true);
    platform.headset.SetPlugged(true);
    platform.mediaVolume.SetVolume(0);
    Seconds(2.0);
    ASSERT_TRUE(popup.shown());
    // Both warnings use the one popup. The headset check fills it first and the volume check then
    // replaces the texts and pictures, so only the volume warning is left to see, while both
    // alerts go on sounding.
    ExpectLook(kVolume);
    EXPECT_EQ(Playing(popup.alertClip), 2) << "the alert is started twice";
    EXPECT_EQ(Manager().GetVolume(Priority::signal), 0.0f);
    EXPECT_TRUE(Watcher().HeadsetDetected());
    EXPECT_TRUE(Watcher().VolumeMuted());
}

TEST_F(HeadsetAndVolumeTest, ForceDetectAlwaysExplainsTheState) {
    struct Case {
        const char* name;
        bool headset;
        int volume;
        Look look;
    };
    const Case cases[] = {
        {"headset and volume 0", true, 0, kHeadset},
        {"headset, volume up", true, 9, kHeadset},
        {"no headset, volume 0", false, 0, kVolume},
        {"no headset, volume up", false, 9, kReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup.controller->Hide();
        popup.cancel->sceneObject().SetActive(true);
        platform.headset.SetPlugged(c.headset);
        platform.mediaVolume.SetVolume(c.volume);
        // No time passes between the cases, so the alerts of earlier rows are still playing. The
        // count before the call is kept and one more is expected: 1 after the first row, 4 after
        // the last.
        const int alerts = Playing(popup.alertClip);
        Watcher().ForceDetect();
        ASSERT_TRUE(popup.shown());
        ExpectLook(c.look);
        EXPECT_EQ(Playing(popup.alertClip), alerts + 1);
        EXPECT_EQ(Watcher().HeadsetDetected(), c.headset);
        EXPECT_EQ(Watcher().VolumeMuted(), c.volume == 0);
        // Even the rows with a headset leave the channel unset. Only the periodic check changes
        // the signal volume.
        EXPECT_EQ(Manager().volumes.count(Priority::signal), 0u) << "the signal is left to the next check";
    }
}

TEST_F(HeadsetAndVolumeTest, AFailingVolumeReadEndsOnlyThatCheck) {
    Watcher();
    platform.mediaVolume.SetVolume(0);
    Seconds(2.0);
    popup.controller->Hide();
    ASSERT_TRUE(Watcher().VolumeMuted());

    platform.mediaVolume.SetFailing(true);
    // A failed read gives an empty optional. That differs from a volume of 0, which is a present
    // value and means muted.
    EXPECT_FALSE(DetectVolume::Detect());
    // With a working read, 5 would clear the muted flag. That the flag stays true below shows that
    // the failed check left it alone.
    platform.mediaVolume.SetVolume(5);
    platform.headset.SetPlugged(true);
    Seconds(2.0);
    EXPECT_TRUE(Watcher().VolumeMuted()) << "the flag keeps its value";
    EXPECT_TRUE(Watcher().HeadsetDetected()) << "the headset check still ran";
    EXPECT_EQ(Manager().GetVolume(Priority::signal), 0.0f);
    ExpectLook(kHeadset);
    popup.controller->Hide();

    // ForceDetect stores the headset answer and shows nothing.
    platform.headset.SetPlugged(false);
    // The headset answer is stored before the volume is read, so HeadsetDetected turns false even
    // though the failing read stops the call before it reaches the popup.
    Watcher().ForceDetect();
    EXPECT_FALSE(Watcher().HeadsetDetected());
    EXPECT_FALSE(popup.shown());

    // The repetition goes on: with the read back, the next check sees the volume.
    platform.mediaVolume.SetFailing(false);
    Seconds(2.0);
    EXPECT_FALSE(Watcher().VolumeMuted());
}

TEST_F(HeadsetAndVolumeTest, DetectVolumeReadsTheMusicStream) {
    platform.mediaVolume.SetVolume(11);
    auto volume = DetectVolume::Detect();
    ASSERT_TRUE(volume);
    EXPECT_FLOAT_EQ(*volume, 11.0f);
    platform.mediaVolume.SetVolume(0);
    // Dereferenced directly, because a volume of 0 is still a successful read.
    EXPECT_FLOAT_EQ(*DetectVolume::Detect(), 0.0f);
}

TEST_F(HeadsetAndVolumeTest, ThePopupShownAgainPlaysTheAlertAgainAndTakesNewTexts) {
    popup.controller->Initialize("HeadsetPopupTitle", "HeadsetPopupMessage", false, false, true);
    popup.controller->Show();
    popup.controller->Initialize("VolumePopupTitle", "VolumePopupMessage", true, true, false);
    EXPECT_EQ(popup.title->text(), "Volume title") << "replaced at once while shown";
    EXPECT_TRUE(popup.cancel->sceneObject().activeSelf());
    popup.controller->Show();
    // Nothing advances the time between the two Show calls, so the first alert is still playing
    // when the second starts in a voice of its own.
    EXPECT_EQ(Playing(popup.alertClip), 2);
    EXPECT_TRUE(popup.shown());
}

TEST_F(HeadsetAndVolumeTest, APopupMadeFromNothingReportsWhatItLacks) {
    // Another runtime's popup is gone: the lookup makes a bare one.
    Destroy(&popup.controller->sceneObject());
    // The old popup has to be gone before Instance() is asked, or it would be returned with all
    // its parts in place.
    Step();
    WarningPopupController* bare = WarningPopupController::Instance();
    ASSERT_NE(bare, nullptr);
    bare->Initialize("HeadsetPopupTitle", "HeadsetPopupMessage", false, false, true);
    bare->Show();
    bare->Hide();
    // The bare popup has none of the seven parts that MakePopup wires. The calls must report this
    // and return without using the missing parts; eight is the total over all three.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[WarningPopupController] The "), 8);
}

TEST_F(HeadsetAndVolumeTest, ASecondPopupFromAReopenedSceneRemovesItself) {
    // The second popup is marked for destruction as soon as it is switched on and is removed in
    // the next step, so its pointers must not be used after that.
    Popup again = MakePopup();
    EXPECT_TRUE(again.controller->sceneObject().IsDestroyPending());
    Step();
    EXPECT_EQ(runtime->FindComponents<WarningPopupController>().size(), 1u);
    EXPECT_EQ(WarningPopupController::Instance(), popup.controller);
}

// The communication control: its look follows the watcher's flags, its press checks at once.
class ComunicationToggleTest : public HeadsetAndVolumeTest {
protected:
    ComunicationToggleTest() {
        auto* object = SceneObject::Create("Comunication");
        control = object->AddComponent<ComunicationToggleController>();
        on = Child(object, "On")->AddComponent<UIImage>();
        off = Child(object, "Off")->AddComponent<UIImage>();
        control->on = on;
        control->off = off;
    }
    // The two images swap colours while their objects stay active: one is opaque white, the other
    // fully transparent black. Exactly one of them is visible at a time.
    void ExpectReady(bool ready) {
        const ColorRGBA shown{1, 1, 1, 1}, hidden{0, 0, 0, 0};
        EXPECT_EQ(on->color(), ready ? shown : hidden);
        EXPECT_EQ(off->color(), ready ? hidden : shown);
    }

    ComunicationToggleController* control = nullptr;
    UIImage* on = nullptr;
    UIImage* off = nullptr;
};

TEST_F(ComunicationToggleTest, ItsFirstFrameStartsTheWatcher) {
    EXPECT_TRUE(runtime->FindComponents<HeadsetAndVolumeManager>().empty());
    Step();
    EXPECT_EQ(runtime->FindComponents<HeadsetAndVolumeManager>().size(), 1u);
    // No check has run yet, so both flags are still false and the control looks ready.
    ExpectReady(true);
}

TEST_F(ComunicationToggleTest, ItsLookFollowsTheChecks) {
    struct Case {
        const char* name;
        bool headset;
        int volume;
        bool ready;
    };
    const Case cases[] = {
        {"all in order", false, 9, true},
        {"headset plugged in", true, 9, false},
        {"volume 0", false, 0, false},
        {"both", true, 0, false},
    };
    // This step creates the watcher, so that each row's two seconds contain one check. The extra
    // frame per row adds up slowly: the fourth wait ends near frame 483, still just past the check
    // at frame 480.
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.headset.SetPlugged(c.headset);
        platform.mediaVolume.SetVolume(c.volume);
        Seconds(2.0);
        Step(); // the look follows in the frame after the check
        ExpectReady(c.ready);
    }
}

TEST_F(ComunicationToggleTest, PressingItWithEverythingInOrderShowsTheGenericPopup) {
    Step();
    // The press shows the popup at once, without waiting for the next periodic check.
    control->OnTogglePressed();
    ASSERT_TRUE(popup.shown());
    ExpectLook(kReady);
}

TEST_F(ComunicationToggleTest, MissingImagesAreReportedOnce) {
    control->on = nullptr;
    // The control meets the missing image in each of three frames but reports it once. The other
    // image is still kept up to date, as the colour check below shows.
    Step(3);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[ComunicationToggleController]"), 1);
    EXPECT_EQ(off->color(), (ColorRGBA{0, 0, 0, 0}));
}

} // namespace
