#include "engine/audio/mixer.h"

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/voice.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Engine;
using namespace AudioTest;

namespace {

std::shared_ptr<AudioClip> Dc(float value, int frames, const char* name = "dc") {
    return AudioClip::FromPcm(std::vector<float>(static_cast<size_t>(frames) * 2, value), name);
}

// Every sample distinct: left rises, right falls, so a shift or a swap shows.
std::shared_ptr<AudioClip> Ramp(int frames, float scale, const char* name = "ramp") {
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        pcm[f * 2] = scale * static_cast<float>(f + 1) / frames;
        pcm[f * 2 + 1] = -scale * static_cast<float>(f % 97) / 97.0f;
    }
    return AudioClip::FromPcm(std::move(pcm), name);
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    // Mixes `frames` frames in blocks of `block`, as a device would, and returns them.
    std::vector<float> MixFrames(int frames, int block = 512) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames; done += block)
            mixer.Mix(out.data() + static_cast<size_t>(done) * 2, std::min(block, frames - done));
        return out;
    }

    Mixer mixer;
};

TEST_F(MixerTest, ARecordedMixOfTwoVoicesMatchesSampleForSample) {
    const auto a = Ramp(3000, 0.8f, "a");
    const auto b = Ramp(1000, 0.6f, "b");
    const int delay = 590; // 0.0123 s: starts in the middle of the second 512-frame block
    const int total = 4800;
    const auto expected = [&](int f, int ch) {
        float sum = 0.0f;
        if (f < a->frames())
            sum += a->samples()[f * 2 + ch] * 0.5f;
        if (f >= delay && f - delay < b->frames())
            sum += b->samples()[(f - delay) * 2 + ch] * 0.25f;
        return sum;
    };

    const struct {
        RecordingFormat format;
        double tolerance;
    } formats[] = {{RecordingFormat::Float32, 1e-7}, {RecordingFormat::Pcm16, 1.0 / 32767}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.format == RecordingFormat::Float32 ? "float recording" : "16-bit recording");
        ScratchDir scratch;
        const std::string path = scratch.File("mix.wav");
        {
            Voice va(mixer), vb(mixer);
            va.SetClip(a);
            va.SetVolume(0.5f);
            vb.SetClip(b);
            vb.SetVolume(0.25f);
            NullAudioDevice device(mixer);
            device.Start();
            ASSERT_TRUE(device.StartRecording(path, format.format));
            va.Play();
            vb.PlayDelayed(0.0123);
            for (int i = 0; i < 6; ++i) { // 6 frames of 1/60 s
                device.Advance(1.0 / 60);
                mixer.Update();
            }
            device.StopRecording();
        }
        const SoundFile file = ReadSoundFile(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.info.samplerate, 48000);
        ASSERT_EQ(file.info.channels, 2);
        ASSERT_EQ(file.info.frames, total);
        for (int f = 0; f < total; ++f)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR(file.samples[f * 2 + ch], expected(f, ch), format.tolerance)
                    << "frame " << f << " channel " << ch;
    }
}

TEST_F(MixerTest, AVolumeChangeAltersTheFollowingSamplesOnly) {
    Voice voice(mixer);
    voice.SetClip(Dc(0.8f, 48000));
    voice.Play();
    const auto before = MixFrames(700);
    voice.SetVolume(0.25f);
    const auto after = MixFrames(700);
    for (float s : before)
        ASSERT_EQ(s, 0.8f);
    for (float s : after)
        ASSERT_EQ(s, 0.8f * 0.25f);
}

TEST_F(MixerTest, ALoopingVoiceWrapsAroundItsClip) {
    const auto clip = Ramp(1000, 1.0f);
    Voice voice(mixer);
    voice.SetClip(clip);
    voice.SetLoop(true);
    voice.Play();
    const auto out = MixFrames(2500);
    for (int f = 0; f < 2500; ++f)
        ASSERT_EQ(out[f * 2], clip->samples()[(f % 1000) * 2]) << "frame " << f;
    mixer.Update();
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_DOUBLE_EQ(voice.time(), 500.0 / 48000);

    // Switched off, the loop plays to the clip's end and stops there.
    voice.SetLoop(false);
    const auto tail = MixFrames(1000);
    for (int f = 0; f < 500; ++f)
        ASSERT_EQ(tail[f * 2], clip->samples()[(f + 500) * 2]);
    for (int f = 500; f < 1000; ++f)
        ASSERT_EQ(tail[f * 2], 0.0f);
    mixer.Update();
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(MixerTest, PastTheVoiceLimitTheLeastImportantAreSilent) {
    // Each voice plays a level that is a power of two, so the mixed level tells which were heard.
    struct Case {
        const char* what;
        std::vector<int> priorities; // voice i plays level 2^i
        std::vector<int> startOrder; // voice indices; each starts in a block of its own
        int limit;
        float heard;
    };
    const Case cases[] = {
        {"the highest priority number goes", {130, 127, 128}, {0, 1, 2}, 2, 2 + 4},
        {"equal priorities: the last started goes", {128, 128, 128}, {0, 1, 2}, 2, 1 + 2},
        {"equal priorities, started in reverse", {128, 128, 128}, {2, 1, 0}, 2, 4 + 2},
        {"priority beats start order", {129, 128, 128}, {0, 1, 2}, 1, 2},
        {"a limit of one keeps the most important", {127, 128, 126, 129}, {3, 2, 1, 0}, 1, 4},
        {"at the limit everyone is heard", {1, 2, 3}, {0, 1, 2}, 3, 1 + 2 + 4},
        {"a limit of zero is silence", {1, 2, 3}, {0, 1, 2}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        m.SetVoiceLimit(c.limit);
        std::vector<std::unique_ptr<Voice>> voices;
        for (size_t i = 0; i < c.priorities.size(); ++i) {
            voices.push_back(std::make_unique<Voice>(m));
            voices.back()->SetClip(Dc(static_cast<float>(1 << i) / 16.0f, 48000));
            voices.back()->SetPriority(c.priorities[i]);
        }
        float block[2 * 64];
        for (int index : c.startOrder) {
            voices[index]->Play();
            m.Mix(block, 64);
        }
        m.Mix(block, 64);
        EXPECT_EQ(block[0] * 16.0f, c.heard);
        EXPECT_EQ(block[127] * 16.0f, c.heard);
    }
}

TEST_F(MixerTest, StartsInTheSameBlockAreDroppedInTheOrderTheyWereMade) {
    mixer.SetVoiceLimit(1);
    Voice first(mixer), second(mixer);
    first.SetClip(Dc(0.25f, 4800));
    second.SetClip(Dc(0.5f, 4800));
    second.Play();
    first.Play(); // started last, so it goes although its slot comes first
    EXPECT_EQ(MixFrames(64)[0], 0.5f);
}

TEST_F(MixerTest, ASilencedVoiceKeepsItsPlace) {
    const auto clip = Ramp(4000, 1.0f);
    Voice loud(mixer), quiet(mixer);
    loud.SetClip(Dc(0.0f, 48000)); // audible but adds nothing
    loud.SetPriority(1);
    quiet.SetClip(clip);
    quiet.SetPriority(200);
    mixer.SetVoiceLimit(1);
    loud.Play();
    quiet.Play();
    for (float s : MixFrames(1000))
        ASSERT_EQ(s, 0.0f);
    mixer.Update();
    EXPECT_DOUBLE_EQ(quiet.time(), 1000.0 / 48000); // it went on while silent

    mixer.SetVoiceLimit(2);
    const auto out = MixFrames(100);
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ(out[f * 2], clip->samples()[(1000 + f) * 2]) << "frame " << f;
}

TEST_F(MixerTest, AStoppedOrDestroyedVoiceFallsSilentAtTheNextBlock) {
    auto clip = Dc(0.5f, 48000);
    Voice kept(mixer);
    auto destroyed = std::make_unique<Voice>(mixer);
    kept.SetClip(clip);
    destroyed->SetClip(clip);
    kept.Play();
    destroyed->Play();
    EXPECT_EQ(MixFrames(16)[0], 1.0f);
    destroyed.reset();
    EXPECT_EQ(MixFrames(16)[0], 0.5f);
    kept.Stop();
    EXPECT_EQ(MixFrames(16)[0], 0.0f);
    // Once the audio side has moved on, the mixer lets go of the clip.
    mixer.Update();
    EXPECT_EQ(clip.use_count(), 2); // this test and `kept`
    // The freed slot serves a new voice, which hears nothing of the old one.
    Voice fresh(mixer);
    fresh.SetClip(Dc(0.125f, 4800));
    fresh.Play();
    EXPECT_EQ(MixFrames(16)[0], 0.125f);
}

TEST_F(MixerTest, CommandsBeyondTheRingWaitInOrder) {
    Mixer small(MixerSettings{.commandCapacity = 2});
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 6; ++i) {
        voices.push_back(std::make_unique<Voice>(small));
        voices.back()->SetClip(Dc(static_cast<float>(1 << i) / 64.0f, 48000));
        voices.back()->Play();
    }
    voices[1]->Stop();
    voices[4]->Play(); // a restart queued behind everything else
    float block[2 * 8];
    for (int i = 0; i < 20; ++i) {
        small.Mix(block, 8);
        small.Update();
    }
    EXPECT_EQ(block[0] * 64.0f, 1 + 4 + 8 + 16 + 32);
}

TEST_F(MixerTest, MixingOnAnotherThreadWhileTheGameChangesVoices) {
    // The audio thread mixes without pause while the main thread registers, plays, stops, changes
    // and destroys voices; clips must stay alive for as long as the audio side reads them.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> block(512 * 2);
        while (!done.load())
            mixer.Mix(block.data(), 512);
    });
    std::vector<std::unique_ptr<Voice>> voices(12);
    uint32_t state = 1;
    const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 4000; ++i) {
        auto& v = voices[next() % voices.size()];
        switch (next() % 6) {
        case 0:
            v = std::make_unique<Voice>(mixer);
            break;
        case 1:
            v.reset();
            break;
        case 2:
            if (v) {
                v->SetClip(Dc(0.01f, 1 + static_cast<int>(next() % 2000), "churn"));
                v->PlayDelayed((next() % 3) / 100.0);
            }
            break;
        case 3:
            if (v)
                v->Stop();
            break;
        case 4:
            if (v) {
                v->SetVolume((next() % 100) / 100.0f);
                v->SetPriority(static_cast<int>(next() % 4));
                v->SetLoop(next() % 2 == 0);
            }
            break;
        default:
            mixer.Update();
            break;
        }
    }
    done = true;
    audio.join();
    voices.clear();
    float block[2 * 8];
    mixer.Mix(block, 8);
    mixer.Update();
    EXPECT_EQ(mixer.registeredVoiceCount(), 0);
    EXPECT_EQ(block[0], 0.0f);
}

} // namespace

namespace {

// When the game has not kept a clip decoded ahead of its voice (a stall longer than the lead),
// the voice waits in silence where the decoded part ends and carries on from that very sample.
TEST_F(MixerTest, AVoiceAheadOfItsDecodedClipWaitsAndSkipsNothing) {
    ScratchDir scratch;
    const int frames = 6 * AudioClip::SampleRate;
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        mono[f] = 0.25f + 0.5f * static_cast<float>(f % 1000) / 1000.0f; // never silent
    ASSERT_TRUE(WriteSoundFile(scratch.File("long.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, mono));
    const auto clip = AudioClip::Deferred(scratch.File("long.wav"));
    Voice voice(mixer);
    voice.SetClip(clip);
    voice.Play(); // decodes the lead
    const int64_t lead = clip->ReadyFrames();
    ASSERT_LT(lead, frames);

    // No Update while 3 s are mixed: the voice runs into the end of what is decoded.
    const auto stalled = MixFrames(3 * AudioClip::SampleRate);
    for (int64_t f = 0; f < lead; ++f)
        ASSERT_EQ(stalled[f * 2], mono[f]) << "frame " << f;
    for (int64_t f = lead; f < 3 * AudioClip::SampleRate; ++f)
        ASSERT_EQ(stalled[f * 2], 0.0f) << "frame " << f << " waits";

    mixer.Update(); // decodes ahead again
    EXPECT_GT(clip->ReadyFrames(), lead);
    const auto resumed = MixFrames(512);
    for (int f = 0; f < 512; ++f)
        ASSERT_EQ(resumed[f * 2], mono[lead + f]) << "frame " << f << " carries on where it waited";
    EXPECT_TRUE(voice.isPlaying());
}

} // namespace
