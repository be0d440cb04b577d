/*
 * Drives Voice objects through a Mixer on a simulated clock and checks what the game side reads
 * back. A frame has two halves: the device advances and mixes audio, then Mixer::Update carries
 * the end of a sound back to its voice. Some tests run the halves separately to pin down what is
 * visible in between. Others cover registration, which ties a voice to a slot in one mixer, and
 * the settings a voice keeps without a mixer.
 */
#include "engine/audio/voice.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Engine;

namespace {

// The clip has two samples per frame, so the buffer holds frames * 2 floats of the same value.
std::shared_ptr<AudioClip> Dc(float value, int frames, const char* name = "dc") {
    return AudioClip::FromPcm(std::vector<float>(static_cast<size_t>(frames) * 2, value), name);
}

// A frame loop on the simulated clock: the device mixes the frame's audio, then the engine's
// once-per-frame mixer update runs.
class VoiceTest : public ::testing::Test {
protected:
    // The capture is cleared so that the exact log counts below start from zero in each test.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        device.Start();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    void Frame() {
        // One step is 800 audio frames at the 48000 Hz the tests count with.
        device.Advance(1.0 / 60);
        mixer.Update();
    }

    // The device is built from the mixer, so the mixer has to be declared first; members are
    // destroyed in reverse, which takes the device down before it.
    Mixer mixer;
    NullAudioDevice device{mixer};
};

TEST_F(VoiceTest, IsPlayingThroughADelayedStartUntilTheClipEnds) {
    Voice voice(mixer);
    voice.SetClip(Dc(0.5f, 4800)); // 0.1 s
    voice.PlayDelayed(0.05); // 2400 frames: the sound fills frames 2400..7199, i.e. frames 4..9 of the loop
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);

    // The delay of 2400 frames takes three blocks, so after frame 4 the time is 800/48000. Frame 9
    // mixes the last 800 frames, 6400..7199, and its update ends the sound and puts the time back
    // to zero.
    const struct {
        int frame;
        bool playing;
        double time; // after that frame
    } timeline[] = {
        {1, true, 0.0},
        {2, true, 0.0},
        {3, true, 0.0},
        {4, true, 800.0 / 48000},
        {5, true, 1600.0 / 48000},
        {8, true, 4000.0 / 48000},
        {9, false, 0.0},
        {10, false, 0.0},
    };
    int frame = 0;
    for (const auto& row : timeline) {
        // Rows may skip frames, as from 5 to 8, so the loop runs on until the row's frame is
        // reached.
        while (frame < row.frame) {
            Frame();
            ++frame;
        }
        SCOPED_TRACE("after frame " + std::to_string(frame));
        EXPECT_EQ(voice.isPlaying(), row.playing);
        EXPECT_DOUBLE_EQ(voice.time(), row.time);
    }
}

TEST_F(VoiceTest, TheEndIsSeenAtTheNextUpdateNotBefore) {
    Voice voice(mixer);
    voice.SetClip(Dc(0.5f, 100));
    voice.Play();
    device.Advance(1.0 / 60); // the clip ends inside this block
    // The 100-frame clip is over within the 800-frame block, but the voice's state does not change
    // until Update runs.
    EXPECT_TRUE(voice.isPlaying());
    mixer.Update();
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(VoiceTest, ALateEndNoticeDoesNotStopANewerStart) {
    Voice voice(mixer);
    voice.SetClip(Dc(0.5f, 100));
    voice.Play();
    device.Advance(1.0 / 60); // the first start ends on the audio side...
    voice.Play();             // ...but the game starts it again before the frame's update
    // The end found now belongs to the first start. It has to be matched to that start, or it
    // would stop the second one.
    mixer.Update();
    EXPECT_TRUE(voice.isPlaying());
    Frame();
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(VoiceTest, ALoopingVoiceStaysPlayingUntilStopped) {
    Voice voice(mixer);
    voice.SetClip(Dc(0.5f, 100));
    voice.SetLoop(true);
    voice.Play();
    // 30 frames mix 24000 audio frames, which is 240 passes over the clip.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(voice.isPlaying());
    voice.Stop();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);
}

TEST_F(VoiceTest, VolumeIsClampedToTheUnitRange) {
    const struct {
        float set;
        float reads;
    } cases[] = {{0.3f, 0.3f},
                 {0.0f, 0.0f},
                 {1.0f, 1.0f},
                 {-0.5f, 0.0f},
                 {1.7f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    Voice voice;
    // NaN has its own row because ordered comparisons with it are false, so a plain range check
    // can let it through.
    for (const auto& c : cases) {
        voice.SetVolume(c.set);
        EXPECT_EQ(voice.volume(), c.reads) << "set " << c.set;
    }
}

TEST_F(VoiceTest, DefaultsAndStoredFlags) {
    Voice voice;
    EXPECT_EQ(voice.priority(), 128);
    EXPECT_EQ(voice.volume(), 1.0f);
    EXPECT_FALSE(voice.loop());
    EXPECT_TRUE(voice.playOnCreation());
    voice.SetPlayOnCreation(false);
    EXPECT_FALSE(voice.playOnCreation());
    EXPECT_FALSE(voice.isPlaying()); // storing the flag starts nothing
}

TEST_F(VoiceTest, WithoutAClipOrAMixerNothingPlays) {
    Voice noClip(mixer);
    noClip.Play();
    EXPECT_FALSE(noClip.isPlaying());
    noClip.PlayDelayed(1.0);
    EXPECT_FALSE(noClip.isPlaying());

    Voice unregistered;
    unregistered.SetClip(Dc(0.5f, 100));
    unregistered.Play();
    EXPECT_FALSE(unregistered.isPlaying());
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "not registered"), 1);
}

TEST_F(VoiceTest, ADifferentClipStopsAPlayingVoice) {
    Voice voice(mixer);
    const auto clip = Dc(0.5f, 48000);
    voice.SetClip(clip);
    voice.Play();
    voice.SetClip(clip); // the same clip: no change
    EXPECT_TRUE(voice.isPlaying());
    voice.SetClip(Dc(0.25f, 48000));
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(VoiceTest, RegisterAndUnregister) {
    Voice voice;
    voice.SetClip(Dc(0.5f, 48000));
    EXPECT_FALSE(voice.isRegistered());
    ASSERT_TRUE(voice.Register(mixer));
    EXPECT_EQ(mixer.registeredVoiceCount(), 1);
    voice.Play();
    voice.Unregister(); // a playing voice stops
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_FALSE(voice.isRegistered());
    EXPECT_EQ(mixer.registeredVoiceCount(), 0);

    Mixer other;
    ASSERT_TRUE(voice.Register(mixer));
    ASSERT_TRUE(voice.Register(other)); // leaves the first mixer
    EXPECT_EQ(mixer.registeredVoiceCount(), 0);
    EXPECT_EQ(other.registeredVoiceCount(), 1);
    // other is declared after voice and destroyed before it, so the voice leaves while that mixer
    // still exists.
    voice.Unregister();
}

TEST_F(VoiceTest, AVoiceOutlivingItsMixerReadsUnregistered) {
    Voice voice;
    {
        Mixer shortLived;
        ASSERT_TRUE(voice.Register(shortLived));
        voice.SetClip(Dc(0.5f, 100));
        voice.Play();
    }
    // The mixer's destruction has to detach its voices, otherwise this voice would go on using a
    // mixer that is gone.
    EXPECT_FALSE(voice.isRegistered());
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);
    voice.SetVolume(0.5f); // harmless without a mixer
    voice.Play();
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(VoiceTest, AFullMixerRefusesAndLogs) {
    Mixer small(MixerSettings{.maxVoices = 2});
    // Held by pointer so that this slot can be given up mid-test while b keeps the other.
    auto a = std::make_unique<Voice>(small);
    Voice b(small);
    Voice c;
    EXPECT_FALSE(c.Register(small));
    EXPECT_FALSE(c.isRegistered());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no free voice slot"), 1);

    // A slot comes free once the audio side has seen the voice go.
    a.reset();
    float block[2 * 16];
    small.Mix(block, 16);
    EXPECT_TRUE(c.Register(small));
}

} // namespace
