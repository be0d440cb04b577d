#pragma once
// The audio system of a runtime: one mixer and one output device, driven by the frame loop.
// Audio players register their voices with the system of the current runtime.
//
// Each frame, in the runtime's input phase, the device is advanced by the frame's real delta (the
// null device mixes exactly that much audio; a sound card ignores it) and then Mixer::Update runs,
// so every component sees voices whose clip ended during the frame as not playing.

#include <filesystem>
#include <memory>

namespace Engine {

class AudioDevice;
class Mixer;
class NullAudioDevice;
class Runtime;

/// The mixer and output device of one runtime; made by Audio::InstallHeadless or InstallDesktop,
/// owned by the runtime's frame hook, so it goes away with the runtime.
class AudioSystem {
public:
    /// Stops the device (finishing a recording) before the mixer goes; voices still registered detach.
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    Mixer& mixer() const { return *m_mixer; }
    AudioDevice& device() const { return *m_device; }
    /// The null device of a headless system (to start or stop a recording); null otherwise.
    NullAudioDevice* nullDevice() const { return m_nullDevice; }
    Runtime& runtime() const { return *m_runtime; }

private:
    friend struct AudioSystemAccess;

    explicit AudioSystem(Runtime& runtime);

    Runtime* m_runtime;
    // NOTE: declared before the device, so the device (which calls the mixer) is destroyed first.
    std::unique_ptr<Mixer> m_mixer;
    std::unique_ptr<AudioDevice> m_device;
    NullAudioDevice* m_nullDevice = nullptr;
    int m_hookId = 0;
};

namespace Audio {

/// Installs a null device on `runtime`, mixing as the simulated clock advances; with `recordTo`
/// set, everything mixed is written to that WAV file (a file that cannot be made is logged and the
/// system runs unrecorded). Replaces an installed system, whose voices then read as unregistered.
AudioSystem& InstallHeadless(Runtime& runtime, std::filesystem::path recordTo = {});

/// Installs the SDL output on `runtime`; without a usable sound card it falls back to a null device
/// driven by the frame's real delta. Replaces an installed system as InstallHeadless does.
AudioSystem& InstallDesktop(Runtime& runtime);

/// Removes the system of `runtime` (nothing when none is installed); its voices detach and stop.
void Uninstall(Runtime& runtime);

/// The system installed on `runtime`, or null.
AudioSystem* SystemOrNull(const Runtime& runtime);

/// The system of `runtime`, installing a silent headless one (logged) when none is installed, so
/// players still keep time in a run that never set up audio.
AudioSystem& SystemFor(Runtime& runtime);

} // namespace Audio

} // namespace Engine
