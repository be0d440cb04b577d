#pragma once
// The device's media volume: how loud the loudspeaker plays the app's sound, as the user set it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/result.h"

namespace Engine {

/// The music stream, the one the app plays through.
inline constexpr int kMusicStream = 3;

/// Reads the volume of the device's audio streams.
class MediaVolumeService {
public:
    virtual ~MediaVolumeService() = default;
    /// The stream's volume index, 0 (silent) … GetStreamMaxVolume; an error when it cannot be read.
    virtual PlatformResult<int> GetStreamVolume(int streamType) = 0;
    /// The highest volume index of the stream.
    virtual PlatformResult<int> GetStreamMaxVolume(int streamType) = 0;
};

/// The highest channel volume, in percent, in the output of `pactl get-sink-volume`; nothing when the
/// text holds no volume.
std::optional<int> ParsePactlSinkVolume(std::string_view output);

/// Whether `pactl get-sink-mute` printed "Mute: yes"; nothing when it printed neither yes nor no.
std::optional<bool> ParsePactlSinkMute(std::string_view output);

/// The highest playback channel volume, in percent, in the output of `amixer get Master`, a channel
/// switched off counting as 0; nothing when the text holds no playback volume.
std::optional<int> ParseAmixerVolume(std::string_view output);

/// The desktop's default output as every stream, on a scale of 0 … 100 (percent; louder than 100
/// reads as 100, muted as 0). The sound system is asked through `pactl`, else `amixer`; when neither
/// is installed the volume reads as full. A tool that is there but fails gives an error.
class DesktopMediaVolume final : public MediaVolumeService {
public:
    /// `timeout` bounds each run of a sound-system tool, since the reading blocks the frame.
    explicit DesktopMediaVolume(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

    PlatformResult<int> GetStreamVolume(int streamType) override;
    PlatformResult<int> GetStreamMaxVolume(int streamType) override;

private:
    PlatformResult<int> ReadVolume();
    PlatformError Fail(std::string message);

    std::chrono::milliseconds timeout_;
    std::string lastError_;
};

/// A volume set by a test or a headless script: 15 of 15 until set; can be made to fail.
class TestMediaVolume final : public MediaVolumeService {
public:
    /// Sets the volume every stream reports.
    void SetVolume(int volume) { volume_ = volume; }
    /// Sets the highest volume index.
    void SetMaxVolume(int maxVolume) { maxVolume_ = maxVolume; }
    /// Makes readings fail (true) or succeed (false).
    void SetFailing(bool failing) { failing_ = failing; }

    PlatformResult<int> GetStreamVolume(int streamType) override;
    PlatformResult<int> GetStreamMaxVolume(int streamType) override;

private:
    int volume_ = 15;
    int maxVolume_ = 15;
    bool failing_ = false;
};

} // namespace Engine
