#pragma once
// The fixture of the sound subsystem's tests: a fresh runtime with a headless audio system that
// records its mix, the platform doubles (headset, media volume), an in-memory settings store and a
// small localization table. Time passes only through frames of 1/60 s.

#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace SoundTesting {

/// Samples the null device mixes per frame: 48,000 Hz at 60 frames per second.
inline constexpr int64_t kSamplesPerFrame = 800;

/// The English texts the popup tests look for.
inline constexpr const char* kTable = "KEY,English,French\n"
                                      "VolumePopupTitle,Volume title,Titre volume\n"
                                      "VolumePopupMessage,Volume message,Message volume\n"
                                      "HeadsetPopupTitle,Headset title,Titre casque\n"
                                      "HeadsetPopupMessage,Headset message,Message casque\n"
                                      "GenericPopupTitle,Ready title,Titre prêt\n"
                                      "GenericPopupMessage,Ready message,Message prêt\n";

/// A clip that holds `level` on both channels for `seconds`: the recorded mix then reads the sum
/// of level × volume of every voice that sounds.
inline std::shared_ptr<Engine::AudioClip> Dc(float level, double seconds, const char* name = "dc") {
    const auto frames = static_cast<size_t>(std::llround(seconds * Engine::AudioClip::SampleRate));
    return Engine::AudioClip::FromPcm(std::vector<float>(frames * 2, level), name);
}

class SoundTest : public ::testing::Test {
public:
    SoundTest() {
        static std::atomic<int> counter{0};
        scratch = std::filesystem::temp_directory_path() /
                  ("orvale-sound-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(scratch);
        previous = Engine::Runtime::CurrentOrNull();
        Engine::Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Runtime::SetCurrent(runtime.get());
        settings = Engine::SettingsStore::OpenInMemory();
        Engine::SettingsStore::SetCurrent(settings.get());
        Engine::Log::SetEchoToStderr(false);
        Engine::Log::ClearCapture();
        audio = &Engine::Audio::InstallHeadless(*runtime, (scratch / "mix.wav").string());
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        Orvale::Utilities::Localization::loadFunction =
            [](std::string_view name) -> std::optional<std::string> {
            if (name != "Localization")
                return std::nullopt;
            return std::string(kTable);
        };
        Orvale::Utilities::Localization::language("English");
    }
    ~SoundTest() override {
        runtime.reset();
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        Engine::SettingsStore::SetCurrent(nullptr);
        Engine::Runtime::SetCurrent(previous);
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    /// Runs `frames` frames of 1/60 s.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60.0);
    }
    /// Runs the frames that `seconds` covers.
    void Seconds(double seconds) { Step(static_cast<int>(std::lround(seconds * 60))); }

    /// The sample index at which a sound started in the current frame begins to sound: the mix of
    /// the next frame is the first after the call.
    int64_t NextBlock() const { return static_cast<int64_t>(runtime->frameCount()) * kSamplesPerFrame; }

    /// Finishes the recording and returns its left channel.
    std::vector<float> Mix() {
        audio->nullDevice()->StopRecording();
        SF_INFO info{};
        SNDFILE* file = sf_open((scratch / "mix.wav").string().c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        if (!file)
            return {};
        std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, interleaved.data(), info.frames);
        sf_close(file);
        std::vector<float> left(static_cast<size_t>(info.frames));
        for (size_t f = 0; f < left.size(); ++f)
            left[f] = interleaved[f * static_cast<size_t>(info.channels)];
        return left;
    }

    SoundEffectsManager& Manager() { return *SoundEffectsManager::Instance(); }

    std::filesystem::path scratch;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::SettingsStore> settings;
    // NOTE: the destructor closes the runtime first, while these doubles are still the current services.
    Engine::TestPlatform platform;
    Engine::AudioSystem* audio = nullptr;
    Engine::Runtime* previous = nullptr;
};

/// Every sample of [begin, end) reads `level` (the mix is recorded as float, so up to float sums).
inline ::testing::AssertionResult Holds(const std::vector<float>& mix, int64_t begin, int64_t end,
                                        float level) {
    if (end > static_cast<int64_t>(mix.size()))
        return ::testing::AssertionFailure() << "the mix has only " << mix.size() << " samples";
    for (int64_t f = begin; f < end; ++f)
        if (std::abs(mix[static_cast<size_t>(f)] - level) > 1e-5f)
            return ::testing::AssertionFailure()
                   << "sample " << f << " reads " << mix[static_cast<size_t>(f)] << ", not " << level;
    return ::testing::AssertionSuccess();
}

} // namespace SoundTesting
