#pragma once
// Headset detection: whether the app's sound goes to a plugged headset instead of the loudspeaker.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// One jack-sense reading of the sound hardware: a jack control's name and whether it senses a plug.
struct JackReading {
    std::string name;
    bool plugged = false;
};

/// Whether a jack control belongs to headphones or a headset ("Headphone Jack", "Front Headphone Jack",
/// "Headset Mic Jack"); phantom jacks, which report a fixed device as always plugged, do not count.
bool IsHeadsetJack(std::string_view controlName);

/// True when any headset jack among `readings` senses a plug.
bool AnyHeadsetPlugged(std::span<const JackReading> readings);

/// The active port of the sink named `sinkName` in the output of `pactl list sinks`; nothing when the
/// sink is not listed or shows no active port.
std::optional<std::string> ParsePactlActivePort(std::string_view listOutput, std::string_view sinkName);

/// Whether a sound-system output port is headphones or a headset ("analog-output-headphones",
/// "[Out] Headphones", a wireless "headset-output").
bool IsHeadsetPort(std::string_view portName);

/// Tells whether a headset is plugged in.
class HeadsetService {
public:
    virtual ~HeadsetService() = default;
    /// True when a headset is plugged in; false also when the device cannot tell.
    virtual bool IsHeadsetPlugged() = 0;
};

/// Reads the sound cards' headset jacks through ALSA and asks the sound server (`pactl`) whether its
/// default output is a headset port; false when neither offers a reading.
class DesktopHeadset final : public HeadsetService {
public:
    /// `timeout` bounds each run of `pactl`, since the reading blocks the frame.
    explicit DesktopHeadset(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

    bool IsHeadsetPlugged() override;

    /// The headset jacks of every sound card, with what they sense now.
    static std::vector<JackReading> ReadHeadsetJacks();

private:
    bool DefaultOutputIsHeadset();
    void Report(std::string message);

    std::chrono::milliseconds timeout_;
    std::string lastError_;
};

/// A headset plugged in or not, as a test or a headless script sets it; unplugged at first.
class TestHeadset final : public HeadsetService {
public:
    bool IsHeadsetPlugged() override { return plugged_; }
    /// Plugs (true) or unplugs (false) the headset.
    void SetPlugged(bool plugged) { plugged_ = plugged; }

private:
    bool plugged_ = false;
};

} // namespace Engine
