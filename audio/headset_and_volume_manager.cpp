/*
 * Two periodic checks store their answers in headsetDetected and volumeMuted and raise the shared
 * popup when a flag goes from false to true. ForceDetect takes both readings at once, overwrites
 * the same flags and shows a popup for each outcome except a failed volume read. Because the flags
 * are shared, a state first found by ForceDetect is not announced again by the next periodic
 * check.
 */
#include "audio/headset_and_volume_manager.h"

#include "audio/detect_volume.h"
#include "audio/sound_effects_manager.h"
#include "audio/warning_popup_controller.h"
#include "engine/platform/platform.h"

ORVALE_REGISTER_TYPE(HeadsetAndVolumeManager, "HeadsetAndVolumeManager") {
    // The names of the two detect operations are also the strings OnCreation passes to
    // InvokeRepeating, so a rename has to change both places.
    type.Field("volumePopupTitleKey", &HeadsetAndVolumeManager::volumePopupTitleKey)
        .Field("volumePopupMessageKey", &HeadsetAndVolumeManager::volumePopupMessageKey)
        .Field("headsetPopupTitleKey", &HeadsetAndVolumeManager::headsetPopupTitleKey)
        .Field("headsetPopupMessageKey", &HeadsetAndVolumeManager::headsetPopupMessageKey)
        .Field("genericPopupTitleKey", &HeadsetAndVolumeManager::genericPopupTitleKey)
        .Field("genericPopupMessageKey", &HeadsetAndVolumeManager::genericPopupMessageKey)
        .Field("headsetDetected", &HeadsetAndVolumeManager::headsetDetected)
        .Field("volumeMuted", &HeadsetAndVolumeManager::volumeMuted)
        .Field("detectDeltaTime", &HeadsetAndVolumeManager::detectDeltaTime)
        .Operation("ForceDetect", &HeadsetAndVolumeManager::ForceDetect)
        .Operation("detectPluggedHeadset", &HeadsetAndVolumeManager::detectPluggedHeadset)
        .Operation("detectVolume", &HeadsetAndVolumeManager::detectVolume);
}

namespace {

// The headset-detection query; the desktop and the test doubles answer it behind the platform.
bool IsHeadsetPlugged() {
    return Engine::Platform::Headset().IsHeadsetPlugged();
}

} // namespace

void HeadsetAndVolumeManager::OnCreation() {
    sceneObject().SurviveSceneChanges();
    // Scheduled in this order, so when both are due in the same frame the headset check runs first.
    InvokeRepeating("detectPluggedHeadset", detectDeltaTime, detectDeltaTime);
    // The first delay equals the period: with detectDeltaTime at 2, no periodic check runs in the
    // first 2 seconds, and the flags keep their starting values unless ForceDetect is called.
    InvokeRepeating("detectVolume", detectDeltaTime, detectDeltaTime);
}

void HeadsetAndVolumeManager::detectPluggedHeadset() {
    const bool plugged = IsHeadsetPlugged();
    // The flag still holds the previous answer here, so answers of false, true, true raise one
    // popup, at the second check. Assigning it before this test would suppress the warning.
    if (plugged && !headsetDetected) {
        WarningPopupController* popup = WarningPopupController::Instance();
        popup->Initialize(headsetPopupTitleKey, headsetPopupMessageKey, false, false, true);
        popup->Show();
    }
    headsetDetected = plugged;
    // Written at every check and not just on a change, because ForceDetect can change the flag
    // without touching the channel. Any other volume set on the signal channel therefore lasts
    // only until the next check.
    SoundEffectsManager::Instance()->SetVolume(headsetDetected ? 0.0f : 1.0f,
                                               SoundEffectsManager::Priority::signal);
}

void HeadsetAndVolumeManager::detectVolume() {
    const Engine::PlatformResult<float> volume = DetectVolume::Detect();
    if (!volume)
        return; // the flag keeps its value; the next check comes a period later
    // Comparing a float with 0 is exact here, since the value is a converted integer index.
    if (*volume == 0 && !volumeMuted) {
        WarningPopupController* popup = WarningPopupController::Instance();
        // The popup is shared, so if a headset and a mute both begin in the same round, this
        // replaces the headset warning filled in just before.
        popup->Initialize(volumePopupTitleKey, volumePopupMessageKey, false, true, false);
        popup->Show();
    }
    volumeMuted = *volume == 0;
}

void HeadsetAndVolumeManager::ForceDetect() {
    headsetDetected = IsHeadsetPlugged();
    const Engine::PlatformResult<float> volume = DetectVolume::Detect();
    if (!volume)
        return; // the headset answer is kept; no popup
    volumeMuted = *volume == 0;
    WarningPopupController* popup = WarningPopupController::Instance();
    // The headset is tested first: with a headset plugged in and the volume at 0, only the headset
    // is explained.
    if (headsetDetected)
        popup->Initialize(headsetPopupTitleKey, headsetPopupMessageKey, false, false, true);
    else if (volumeMuted)
        popup->Initialize(volumePopupTitleKey, volumePopupMessageKey, false, true, false);
    else
        popup->Initialize(genericPopupTitleKey, genericPopupMessageKey, false, false, false);
    popup->Show();
}
