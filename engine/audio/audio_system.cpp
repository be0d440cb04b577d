#include "engine/audio/audio_system.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {

// NOTE: never destroyed: a system may go away during static destruction (the fallback runtime's
// hooks), after a function-local table would already be gone.
std::vector<AudioSystem*>& Systems() {
    static auto* systems = new std::vector<AudioSystem*>();
    return *systems;
}

// Scene data names clips by resource path; the loader is there as soon as the library is loaded,
// so scenes can be read before any audio system is installed. A clip is decoded when it is first
// played, not when the scene opens; a path that names no file still refuses the scene at once.
[[maybe_unused]] const bool g_clipLoaderRegistered = [] {
    Resources::RegisterAssetLoader<AudioClip>(
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<AudioClip> {
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec))
                return AudioClip::Deferred(file.string());
            AudioClipResult result = AudioClip::TryLoadFile(file.string()); // for its message
            if (!result)
                error = result.error;
            return result.clip;
        });
    return true;
}();

} // namespace

struct AudioSystemAccess {
    template <class MakeDevice>
    static AudioSystem& Install(Runtime& runtime, MakeDevice makeDevice) {
        Audio::Uninstall(runtime);
        std::shared_ptr<AudioSystem> system(new AudioSystem(runtime));
        system->m_mixer = std::make_unique<Mixer>();
        system->m_device = makeDevice(*system->m_mixer);
        system->m_nullDevice = dynamic_cast<NullAudioDevice*>(system->m_device.get());
        system->m_device->Start();
        Systems().push_back(system.get());
        AudioSystem& installed = *system;
        // The hook owns the system: when the runtime goes, its hooks go, and the system with them.
        Runtime* rt = &runtime;
        system->m_hookId = runtime.AddHook(FramePhase::Input, [system, rt] {
            system->m_device->Advance(rt->realDelta());
            system->m_mixer->Update();
        });
        return installed;
    }

    /// Hands the mixer to another device; the voices and what they play carry on.
    static void ReplaceDevice(AudioSystem& system, std::unique_ptr<AudioDevice> device) {
        system.m_device->Stop();
        system.m_device = std::move(device);
        system.m_nullDevice = dynamic_cast<NullAudioDevice*>(system.m_device.get());
        system.m_device->Start();
    }

    static void Remove(AudioSystem& system) {
        // Unlisted at once: a hook that uninstalls still holds the system until it returns.
        std::erase(Systems(), &system);
        system.m_runtime->RemoveHook(system.m_hookId);
    }
};

AudioSystem::AudioSystem(Runtime& runtime) : m_runtime(&runtime) {}

AudioSystem::~AudioSystem() {
    std::erase(Systems(), this);
    if (m_device)
        m_device->Stop();
    m_device.reset();
    m_mixer.reset();
}

namespace Audio {

AudioSystem& InstallHeadless(Runtime& runtime, std::filesystem::path recordTo) {
    return AudioSystemAccess::Install(runtime, [&](Mixer& mixer) -> std::unique_ptr<AudioDevice> {
        auto device = std::make_unique<NullAudioDevice>(mixer);
        if (!recordTo.empty())
            device->StartRecording(recordTo.string());
        return device;
    });
}

AudioSystem& InstallDesktop(Runtime& runtime) {
    // Opening a sound card can take a good part of a tenth of a second. The first frame is shown
    // first; until the card is open, a null device keeps the sounds in time.
    AudioSystem& system =
        AudioSystemAccess::Install(runtime, [](Mixer& mixer) -> std::unique_ptr<AudioDevice> {
            return std::make_unique<NullAudioDevice>(mixer);
        });
    Runtime* rt = &runtime;
    auto opened = std::make_shared<bool>(false);
    // From the second frame's input phase on, that is after the first frame has been presented.
    runtime.AddHook(FramePhase::Input, [rt, installed = &system, opened] {
        if (*opened || rt->frameCount() < 2)
            return;
        *opened = true;
        // The system may have been replaced meanwhile; only the one installed here is switched.
        if (SystemOrNull(*rt) == installed)
            AudioSystemAccess::ReplaceDevice(*installed,
                                             std::make_unique<SdlAudioDevice>(installed->mixer()));
    });
    return system;
}

void Uninstall(Runtime& runtime) {
    if (AudioSystem* system = SystemOrNull(runtime))
        AudioSystemAccess::Remove(*system);
}

AudioSystem* SystemOrNull(const Runtime& runtime) {
    for (AudioSystem* system : Systems())
        if (&system->runtime() == &runtime)
            return system;
    return nullptr;
}

AudioSystem& SystemFor(Runtime& runtime) {
    if (AudioSystem* system = SystemOrNull(runtime))
        return *system;
    Log::Info("Audio: no audio system was installed; a silent headless one keeps time");
    return InstallHeadless(runtime);
}

} // namespace Audio

} // namespace Engine
