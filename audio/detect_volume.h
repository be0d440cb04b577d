#pragma once
// Reads the device's media volume through the Android audio service.

#include "engine/platform/result.h"

class DetectVolume {
public:
    DetectVolume() = delete;

    /// The music stream's volume index as a float (0 means muted), or the error of the service
    /// call, which ends the check that asked.
    static Engine::PlatformResult<float> Detect();
};
