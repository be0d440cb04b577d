#pragma once
// The readiness watcher: a level's signal reaches the receiving device only through the
// loudspeaker, so a plugged headset or a media volume of zero defeats it. Every few seconds it
// checks both (the headset first), keeps the signal channel silent while a headset is plugged in,
// and raises the shared warning popup when either state begins.

#include "app/lazy_single_istance.h"

#include <string>

class HeadsetAndVolumeManager : public LazySingleIstance<HeadsetAndVolumeManager> {
public:
    /// Localization key of the volume warning's title.
    std::string volumePopupTitleKey = "VolumePopupTitle";
    /// Key of the volume warning's message.
    std::string volumePopupMessageKey = "VolumePopupMessage";
    /// Key of the headset warning's title.
    std::string headsetPopupTitleKey = "HeadsetPopupTitle";
    /// Key of the headset warning's message.
    std::string headsetPopupMessageKey = "HeadsetPopupMessage";
    /// Key of the title shown when the link is ready.
    std::string genericPopupTitleKey = "GenericPopupTitle";
    /// Key of the message shown when the link is ready.
    std::string genericPopupMessageKey = "GenericPopupMessage";
    /// The answer of the last headset check.
    bool headsetDetected = false;
    /// True when the last volume check read 0.
    bool volumeMuted = false;
    /// Seconds between two checks; both checks share it.
    float detectDeltaTime = 2;

    /// The last headset check's answer.
    bool HeadsetDetected() const { return headsetDetected; }
    /// Whether the last volume check read 0.
    bool VolumeMuted() const { return volumeMuted; }

    /// Checks headset and volume at once and always explains the result in the popup; the signal
    /// channel is left to the next periodic check. Called by the communication control.
    void ForceDetect();
    /// The periodic headset check: warns when a headset has just been plugged in and sets the
    /// signal channel's volume (0 while plugged) at every check.
    void detectPluggedHeadset();
    /// The periodic volume check: warns when the volume has just gone to 0. A failed read ends it.
    void detectVolume();

protected:
    /// Survives scene changes and starts both checks, the headset one first.
    void OnCreation() override;
};
