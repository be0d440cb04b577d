/*
 * Drives a mixer through the null and SDL devices and checks how many frames get mixed and what a
 * recording holds. With the null device, time passes only through Advance, and only after Start,
 * so frame counts are exact and no test has to wait. The SDL device is steered by an environment
 * variable: an unknown driver makes it fall back, while the dummy driver pulls sound from its own
 * thread. Devices are declared after the mixer and voices they work with, so they are destroyed
 * first.
 */
#include "engine/audio/audio_device.h"

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/audio/voice.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Engine;
using namespace AudioTest;

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    // New for each test, so mixedFrames() starts at zero.
    Mixer mixer;
};

TEST_F(AudioDeviceTest, TheNullDeviceMixesExactlyTheSimulatedTime) {
    // Fractions of a frame must be carried between steps. At 1/144 s a step is 333.33 frames;
    // cutting each one down would give 144 * 333 = 47952 instead of 48000. Seven half frames make
    // 3.5, of which 3 are mixed, and negative time mixes nothing.
    const struct {
        double step;
        int steps;
        int64_t frames;
    } cases[] = {
        {1.0 / 60, 60, 48000},     {1.0 / 30, 30, 48000}, {1.0 / 144, 144, 48000}, {1.0 / 90, 90, 48000},
        {0.001, 1000, 48000},      {0.0001, 10, 48},      {1.0 / 48000, 7, 7},     {0.5 / 48000, 7, 3},
        {1.0 / 60, 6000, 4800000}, {-1.0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("steps of " + std::to_string(c.step) + " s");
        // A mixer of its own for each row, as the count would otherwise run on from the row
        // before.
        Mixer m;
        NullAudioDevice device(m);
        device.Start();
        for (int i = 0; i < c.steps; ++i)
            device.Advance(c.step);
        EXPECT_EQ(m.mixedFrames(), c.frames);
    }
}

TEST_F(AudioDeviceTest, EachFrameOfSixtyMixesEightHundredFrames) {
    NullAudioDevice device(mixer);
    device.Start();
    for (int i = 1; i <= 600; ++i) {
        device.Advance(1.0 / 60);
        // Checked after each step, not just at the end, so a rounding slip of 799 frames followed
        // by 801 is caught.
        ASSERT_EQ(mixer.mixedFrames(), 800 * i);
    }
}

TEST_F(AudioDeviceTest, AStoppedNullDeviceLetsTimePassSilently) {
    NullAudioDevice device(mixer);
    // This second is lost for good: starting later must not catch up on it.
    device.Advance(1.0); // never started
    EXPECT_EQ(mixer.mixedFrames(), 0);
    device.Start();
    device.Advance(0.5);
    device.Stop();
    EXPECT_FALSE(device.isRunning());
    device.Advance(0.5);
    // Only the half second between Start and Stop counts, 0.5 * 48000 frames.
    EXPECT_EQ(mixer.mixedFrames(), 24000);
}

TEST_F(AudioDeviceTest, ARecordingIsFinishedWhenTheDeviceGoes) {
    ScratchDir scratch;
    const std::string path = scratch.File("left-open.wav");
    {
        // The inner scope destroys the device without a call to StopRecording, so its destructor
        // has to complete the file before it is read below.
        NullAudioDevice device(mixer);
        device.Start();
        ASSERT_TRUE(device.StartRecording(path, RecordingFormat::Pcm16));
        EXPECT_TRUE(device.isRecording());
        device.Advance(0.1);
    }
    const SoundFile file = ReadSoundFile(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.info.frames, 4800);
    EXPECT_EQ(file.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST_F(AudioDeviceTest, ALoudMixSaturatesInASixteenBitRecording) {
    ScratchDir scratch;
    const std::string path = scratch.File("loud.wav");
    Voice a(mixer), b(mixer);
    // 9600 samples are 4800 frames, or 0.1 s, so both voices still sound throughout the 0.01 s
    // recorded.
    const auto clip = AudioClip::FromPcm(std::vector<float>(9600, 0.9f), "loud");
    a.SetClip(clip);
    b.SetClip(clip);
    NullAudioDevice device(mixer);
    device.Start();
    ASSERT_TRUE(device.StartRecording(path, RecordingFormat::Pcm16));
    // Both start before time advances, so they overlap from the first recorded frame.
    a.Play();
    b.Play();
    device.Advance(0.01);
    device.StopRecording();
    const SoundFile file = ReadSoundFile(path);
    ASSERT_TRUE(file.ok);
    EXPECT_GT(file.samples[10], 0.99f); // 1.8 clipped to full scale, not wrapped to negative
}

TEST_F(AudioDeviceTest, ARecordingThatCannotBeCreatedIsReported) {
    ScratchDir scratch;
    NullAudioDevice device(mixer);
    // The parent folder is missing and is not created for the caller; the failure must leave the
    // device not recording.
    EXPECT_FALSE(device.StartRecording(scratch.File("no-such-folder/mix.wav")));
    EXPECT_FALSE(device.isRecording());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no-such-folder"), 1);
}

// Selects SDL's audio driver for one test and puts the environment back afterwards.
class AudioDriverScope {
public:
    explicit AudioDriverScope(const char* driver) {
        // The value is copied into a string, since the pointer from getenv may go stale once
        // setenv changes the variable.
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            previous = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverScope() {
        // An empty string stands for no earlier value, so the variable is removed.
        if (previous.empty())
            ::unsetenv("SDL_AUDIODRIVER");
        else
            ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }

private:
    std::string previous;
};

TEST_F(AudioDeviceTest, WithoutASoundCardTheSdlDeviceFallsBackToTheNullDevice) {
    AudioDriverScope driver("no-such-driver");
    Voice voice(mixer);
    voice.SetClip(AudioClip::FromPcm(std::vector<float>(1600, 0.5f), "short")); // 800 frames
    SdlAudioDevice device(mixer);
    // Falling back still counts as a successful start; usingFallback() tells the difference.
    EXPECT_TRUE(device.Start());
    EXPECT_TRUE(device.usingFallback());
    EXPECT_TRUE(device.isRunning());
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "playing silently"), 1);

    // The app goes on: the host's per-frame Advance drives the stand-in, and sounds still end.
    voice.Play();
    // A sixtieth of a second is 800 frames, exactly the length of the clip, so the voice has run
    // out by the time of the Update.
    device.Advance(1.0 / 60);
    mixer.Update();
    EXPECT_EQ(mixer.mixedFrames(), 800);
    EXPECT_FALSE(voice.isPlaying());
    device.Stop();
    EXPECT_FALSE(device.isRunning());
}

TEST_F(AudioDeviceTest, TheSdlDeviceCallsTheMixerFromItsAudioThread) {
    AudioDriverScope driver("dummy"); // SDL's driver that consumes audio without a sound card
    Voice voice(mixer);
    voice.SetClip(AudioClip::FromPcm(std::vector<float>(96000, 0.5f), "tone"));
    // The clip lasts one second; looping keeps the voice sounding however long the thread takes to
    // start.
    voice.SetLoop(true);
    voice.Play();
    SdlAudioDevice device(mixer, 4096);
    ASSERT_TRUE(device.Start());
    // Falling back here means the dummy driver is absent, so there is no audio thread to test and
    // the test is skipped rather than failed.
    if (device.usingFallback())
        GTEST_SKIP() << "this SDL build has no dummy audio driver";
    EXPECT_GT(device.bufferFrames(), 0);
    EXPECT_LE(device.bufferFrames(), 512); // the request is capped for latency
    // NOTE: this waits for SDL's thread to run at all, not for any duration; the bound only keeps a
    // broken build from hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The count is polled here while SDL's thread does the mixing, so it is read across threads.
    while (mixer.mixedFrames() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(mixer.mixedFrames(), 0);
    device.Stop();
    EXPECT_FALSE(device.isRunning());
}

} // namespace
