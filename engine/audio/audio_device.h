#pragma once
// Output devices: where the mixer's blocks go. SDL audio on the desktop; in headless runs a null
// device that mixes as the simulated clock advances and can record the mix to a WAV file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Mixer;

/// An output that pulls blocks from a mixer. The mixer must outlive the device.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    /// Begins pulling blocks; true when the device runs.
    virtual bool Start() = 0;
    /// Stops pulling blocks; voices keep their positions.
    virtual void Stop() = 0;
    virtual bool isRunning() const = 0;
    /// Called by the host once per frame with the frame's duration; devices driven by a sound card
    /// ignore it, the null device mixes that much audio.
    virtual void Advance(double seconds) { (void)seconds; }
};

/// Sample format of a recording.
enum class RecordingFormat { Float32, Pcm16 };

/// No sound card: mixes on the calling thread as much audio as the simulated time covers.
class NullAudioDevice : public AudioDevice {
public:
    /// `blockFrames` is the largest block handed to Mix at once (as a sound card's buffer would be).
    explicit NullAudioDevice(Mixer& mixer, int blockFrames = 512);
    /// Finishes a recording in progress.
    ~NullAudioDevice() override;

    bool Start() override;
    void Stop() override;
    bool isRunning() const override { return running; }

    /// While running, mixes exactly the frames that `seconds` covers, carrying the fraction over, so
    /// 60 steps of 1/60 s mix 48,000 frames. While stopped, time passes without mixing.
    void Advance(double seconds) override;
    /// While running, mixes `frames` frames.
    void MixFrames(int64_t frames);

    /// Writes everything mixed from now on to a WAV file (48 kHz stereo); false, logged, when the
    /// file cannot be created. A recording in progress is finished first.
    bool StartRecording(const std::string& path, RecordingFormat format = RecordingFormat::Float32);
    /// Finishes the WAV file; false (logged) when it or any write since the start failed.
    bool StopRecording();
    bool isRecording() const { return recording != nullptr; }
    /// True once a recording could not be created or a write to it failed (a full disk).
    bool recordingFailed() const { return failed; }

private:
    struct Recording;

    Mixer& mixer;
    int blockFrames;
    bool running = false;
    double pendingFrames = 0.0;
    std::vector<float> block;
    std::unique_ptr<Recording> recording;
    bool failed = false;
};

/// The desktop output: SDL audio, float32 stereo at 48 kHz, Mix called from SDL's audio thread.
/// When no device can be opened it logs a warning and runs a NullAudioDevice instead, which Advance
/// drives, so the app runs (silently) and voices still end on time.
class SdlAudioDevice : public AudioDevice {
public:
    /// `bufferFrames` is the device buffer, at most 512 frames (rounded down to a power of two).
    explicit SdlAudioDevice(Mixer& mixer, int bufferFrames = 512);
    /// Closes the device; the audio thread no longer calls Mix afterwards.
    ~SdlAudioDevice() override;

    /// Opens the device on first use and starts it; falls back to the null device when that fails.
    bool Start() override;
    void Stop() override;
    bool isRunning() const override;
    /// Drives the fallback null device; nothing while the SDL device runs.
    void Advance(double seconds) override;

    /// True when no SDL device could be opened and the null device stands in.
    bool usingFallback() const { return fallback != nullptr; }
    /// Frames per callback that SDL granted (0 before opening or on the fallback).
    int bufferFrames() const { return grantedFrames; }

private:
    static void Callback(void* user, unsigned char* stream, int length);

    Mixer& mixer;
    int requestedFrames;
    int grantedFrames = 0;
    uint32_t deviceId = 0;
    bool subsystemStarted = false;
    bool running = false;
    std::unique_ptr<NullAudioDevice> fallback;
};

} // namespace Engine
