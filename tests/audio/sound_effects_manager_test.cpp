/*
 * Plays constant-level clips through the shared sound manager and its clip player component, then
 * checks both the pooled voices and the samples that reach the mix. Because each clip is a flat
 * level, a stretch of the mix equals the sum of level times volume over the voices sounding there.
 * Tests that check timing take NextBlock before the call under test, run frames, and call Mix
 * last, since it ends the recording. Cleaning is observed by running simulated time past its
 * period.
 */
#include "audio/sound_effects_manager.h"

#include "audio/audio_clip_player.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "sound_fixture.h"

using namespace Engine;
using namespace SoundTesting;
using Priority = SoundEffectsManager::Priority;

namespace {

class SoundEffectsManagerTest : public SoundTest {};

// A channel's number is also the playback priority of its voices. The pre-filled pools below give
// these numbers as plain integers, so renumbering the enum would break them.
TEST_F(SoundEffectsManagerTest, ChannelsAreTheirPlaybackPriorities) {
    EXPECT_EQ(static_cast<int>(Priority::signal), 127);
    EXPECT_EQ(static_cast<int>(Priority::mainTheme), 128);
    EXPECT_EQ(static_cast<int>(Priority::note), 129);
    EXPECT_EQ(static_cast<int>(Priority::soundFX), 130);
}

TEST_F(SoundEffectsManagerTest, InstanceIsCreatedOnFirstUseAndSurvivesSceneChanges) {
    SoundEffectsManager* manager = SoundEffectsManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->sceneObject().name, "SoundEffectsManager (SingleIstance)");
    EXPECT_TRUE(manager->sceneObject().scene()->isPersistent());
    EXPECT_TRUE(manager->voices.empty());
    EXPECT_TRUE(manager->volumes.empty());
    EXPECT_EQ(SoundEffectsManager::Instance(), manager);

    // A sound that plays across a scene change goes on.
    manager->Play(Dc(0.25f, 2.0), Priority::soundFX, 0);
    // One frame lets the sound get going in the old scene. The 30 frames after the change are half
    // a second, well within the two-second clip.
    Step();
    runtime->OpenScene(std::make_unique<Scene>("Next"), SceneLoadMode::Single);
    Step(30);
    EXPECT_EQ(SoundEffectsManager::Instance(), manager);
    ASSERT_EQ(manager->voices.size(), 1u);
    EXPECT_TRUE(manager->voices[0]->isPlaying());
}

TEST_F(SoundEffectsManagerTest, PlayTakesTheLastIdleVoiceOfThePool) {
    SoundEffectsManager& m = Manager();
    m.Play(Dc(0.1f, 0.1), Priority::soundFX, 0);
    m.Play(Dc(0.1f, 3.0), Priority::soundFX, 0);
    m.Play(Dc(0.1f, 0.1), Priority::soundFX, 0);
    // Twelve frames are 0.2 s: the two clips of 0.1 s have ended and the one of 3 s still plays.
    // This leaves idle voices on both sides of a busy one, so the choice between first and last is
    // visible.
    Step(12);
    ASSERT_EQ(m.voices.size(), 3u);
    ASSERT_FALSE(m.voices[0]->isPlaying());
    ASSERT_TRUE(m.voices[1]->isPlaying());
    ASSERT_FALSE(m.voices[2]->isPlaying());
    AudioPlayer* third = m.voices[2].Get();

    auto clip = Dc(0.1f, 1.0, "reused");
    m.Play(clip, Priority::soundFX, 0);
    ASSERT_EQ(m.voices.size(), 3u);
    EXPECT_EQ(m.voices[2].Get(), third);
    EXPECT_EQ(third->clip(), clip);
    EXPECT_TRUE(third->isPlaying());
    EXPECT_FALSE(m.voices[0]->isPlaying()) << "the first idle voice is not the one taken";
}

TEST_F(SoundEffectsManagerTest, TheVoiceIsConfiguredForTheChannel) {
    SoundEffectsManager& m = Manager();
    // The volume is set before the channel has any voice, so it must be stored and applied when
    // Play creates one.
    m.SetVolume(0.5f, Priority::note);
    auto clip = Dc(0.1f, 1.0);
    m.Play(clip, Priority::note, 0);
    ASSERT_EQ(m.voices.size(), 1u);
    AudioPlayer* voice = m.voices[0].Get();
    EXPECT_EQ(voice->priority(), 129);
    EXPECT_FALSE(voice->playOnCreation());
    EXPECT_FALSE(voice->loop());
    EXPECT_FLOAT_EQ(voice->volume(), 0.5f);
    EXPECT_EQ(voice->clip(), clip);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(&voice->sceneObject(), &m.sceneObject());
}

TEST_F(SoundEffectsManagerTest, ALoopedThemePlaysAtItsGainOnItsChannelOnceWhateverAsksForIt) {
    SoundEffectsManager& m = Manager();
    auto theme = Dc(0.1f, 1.0, "theme");
    // The gain belongs to this voice and is kept apart from the channel's volume; the voice's own
    // volume is the product of the two.
    AudioPlayer* voice = m.PlayLooped(theme, Priority::mainTheme, 0.3f);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->loop());
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(voice->priority(), static_cast<int>(Priority::mainTheme));
    EXPECT_FLOAT_EQ(voice->volume(), 0.3f);
    EXPECT_FLOAT_EQ(m.GetVolume(Priority::mainTheme), 1.0f) << "the channel itself is at full volume";
    // Asking again (another screen) keeps the voice and only sets the gain.
    EXPECT_EQ(m.PlayLooped(theme, Priority::mainTheme, 0.1f), voice);
    EXPECT_EQ(m.voices.size(), 1u);
    EXPECT_FLOAT_EQ(voice->volume(), 0.1f);
    // The channel's volume scales the gain; one-shots on the channel play at the volume itself.
    m.SetVolume(0.5f, Priority::mainTheme);
    // 0.5 for the channel times the gain of 0.1.
    EXPECT_FLOAT_EQ(voice->volume(), 0.05f);
    m.Play(Dc(0.1f, 0.2), Priority::mainTheme, 0);
    ASSERT_EQ(m.voices.size(), 2u) << "a one-shot never takes the playing theme";
    EXPECT_FLOAT_EQ(m.voices[1]->volume(), 0.5f);
    // Muting must not lose the gain: if it were worked out from the voice's current volume, it
    // could not return from zero to 0.1 below.
    m.SetVolume(0, Priority::mainTheme);
    EXPECT_FLOAT_EQ(voice->volume(), 0.0f);
    m.SetVolume(1, Priority::mainTheme);
    EXPECT_FLOAT_EQ(voice->volume(), 0.1f);
    // Seconds later it still plays (looped), and the cleaning leaves it.
    Seconds(6);
    EXPECT_TRUE(voice->isPlaying());
    // The one-shot of 0.2 s has been removed by the cleaning at five seconds, which leaves the
    // theme alone in the pool.
    EXPECT_EQ(m.voices.size(), 1u);
}

TEST_F(SoundEffectsManagerTest, PoolGrowsToTheSoundsAtOnceAndTheCleaningEmptiesIt) {
    SoundEffectsManager& m = Manager();
    for (int i = 0; i < 5; ++i)
        m.Play(Dc(0.05f, 1.0), Priority::soundFX, 0);
    ASSERT_EQ(m.voices.size(), 5u);
    // The handles are copied because the cleaning empties `voices`; the copies show that the
    // players themselves are gone.
    std::vector<Ref<AudioPlayer>> handles = m.voices;
    const size_t components = m.sceneObject().components().size();

    // All five end after one second; the first cleaning is five seconds after creation.
    Seconds(4.9);
    // 4.9 s is 294 frames, and the next 12 carry the clock to 5.1 s, past the first cleaning.
    EXPECT_EQ(m.voices.size(), 5u) << "no cleaning before cleanDeltaTime";
    Seconds(0.2);
    EXPECT_TRUE(m.voices.empty());
    for (const auto& h : handles)
        EXPECT_FALSE(h) << "a cleaned voice's handle reads absent";
    // The players must also leave the scene object, or it would gather dead components as the pool
    // grows and shrinks.
    EXPECT_EQ(m.sceneObject().components().size(), components - 5);
    EXPECT_FLOAT_EQ(m.GetVolume(Priority::soundFX), 1.0f) << "volumes outlive their voices";
}

TEST_F(SoundEffectsManagerTest, TheCleaningKeepsVoicesThatStillPlayAndRepeats) {
    SoundEffectsManager& m = Manager();
    m.Play(Dc(0.05f, 1.0), Priority::soundFX, 0);
    m.Play(Dc(0.05f, 7.0), Priority::soundFX, 0);
    Seconds(5.1);
    // At the first cleaning the seven-second clip still plays. It ends before the second one at
    // about ten seconds, which the total of 10.1 s passes.
    ASSERT_EQ(m.voices.size(), 1u);
    EXPECT_TRUE(m.voices[0]->isPlaying());
    Seconds(5.0);
    EXPECT_TRUE(m.voices.empty());
}

TEST_F(SoundEffectsManagerTest, CleaningPeriodComesFromTheField) {
    auto* object = SceneObject::Create("Sounds");
    // The object is inactive while the component is added, so that the period of 1 is in place
    // before the manager starts to run.
    object->SetActive(false);
    auto* m = object->AddComponent<SoundEffectsManager>();
    m->cleanDeltaTime = 1;
    object->SetActive(true);
    m->Play(Dc(0.05f, 0.2), Priority::soundFX, 0);
    Seconds(0.9);
    EXPECT_EQ(m->voices.size(), 1u);
    Seconds(0.2);
    EXPECT_TRUE(m->voices.empty());
}

TEST_F(SoundEffectsManagerTest, StartDelays) {
    struct Case {
        float delay;
        int64_t startSample; // counted from the first block mixed after the call
    };
    // A negative delay acts like none, and half a second is 24000 samples at 48,000 Hz.
    const Case cases[] = {
        {0.0f, 0},
        {-1.0f, 0},
        {0.5f, 24000},
    };
    // One after another in one recording, two seconds apart.
    std::vector<int64_t> blocks;
    for (const Case& c : cases) {
        // The extra frame puts 800 samples of silence before each start, which the first check
        // below relies on.
        Step();
        blocks.push_back(NextBlock());
        Manager().Play(Dc(0.25f, 1.0), Priority::soundFX, c.delay);
        // Two seconds cover the longest case, a delay of 0.5 s and a clip of 1 s, so the cases do
        // not overlap in the mix.
        Seconds(2.0);
    }
    auto mix = Mix();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("delay " + std::to_string(cases[i].delay));
        // With a block at 194400, the half-second case must sound from 218400 up to 266400 and be
        // silent after that.
        const int64_t start = blocks[i] + cases[i].startSample;
        EXPECT_TRUE(Holds(mix, blocks[i] - 800, start, 0.0f));
        EXPECT_TRUE(Holds(mix, start, start + 48000, 0.25f));
        EXPECT_TRUE(Holds(mix, start + 48000, start + 48100, 0.0f));
    }
}

TEST_F(SoundEffectsManagerTest, ADelayedStartHoldsItsVoiceWhileItWaits) {
    SoundEffectsManager& m = Manager();
    Step();
    const int64_t block = NextBlock();
    m.Play(Dc(0.25f, 1.0), Priority::soundFX, 0.5f);
    Seconds(0.25);
    ASSERT_TRUE(m.voices[0]->isPlaying()) << "waiting counts as playing";
    m.Play(Dc(0.125f, 2.0), Priority::soundFX, 0);
    EXPECT_EQ(m.voices.size(), 2u) << "the waiting voice is not taken";
    // A quarter of a second has passed, so this lies 12000 samples after `block`, halfway through
    // the first sound's delay.
    const int64_t second = NextBlock();
    Seconds(0.5);
    auto mix = Mix();
    EXPECT_TRUE(Holds(mix, block, second, 0.0f));
    EXPECT_TRUE(Holds(mix, second, block + 24000, 0.125f));
    // Both voices sound here: 0.25 + 0.125.
    EXPECT_TRUE(Holds(mix, block + 24000, block + 24400, 0.375f));
}

TEST_F(SoundEffectsManagerTest, GetVolumeOfAnUnknownChannelIsZeroUntilItPlays) {
    SoundEffectsManager& m = Manager();
    EXPECT_EQ(m.GetVolume(Priority::note), 0.0f);
    // Looking up a missing channel must not insert it, as the index operator of a standard map
    // would.
    EXPECT_TRUE(m.volumes.empty()) << "a lookup adds nothing";
    Step();
    m.Play(Dc(0.25f, 0.5), Priority::note, 0);
    EXPECT_EQ(m.GetVolume(Priority::note), 1.0f);
    Step(2);
    auto mix = Mix();
    // The first frame ran before Play and is silent; the sound fills the second and third.
    EXPECT_TRUE(Holds(mix, 0, kSamplesPerFrame, 0.0f));
    EXPECT_TRUE(Holds(mix, kSamplesPerFrame, 3 * kSamplesPerFrame, 0.25f)) << "played at volume 1";
}

TEST_F(SoundEffectsManagerTest, SetVolumeChangesThePlayingSoundsOfItsChannelAtOnce) {
    SoundEffectsManager& m = Manager();
    m.Play(Dc(0.25f, 2.0), Priority::note, 0);
    m.Play(Dc(0.125f, 2.0), Priority::soundFX, 0);
    Step(10);
    const int64_t change = NextBlock();
    m.SetVolume(0.3f, Priority::note);
    Step(10);
    auto mix = Mix();
    // Before the change the mix holds 0.25 + 0.125 = 0.375. After it, the note gives 0.075 and the
    // total is 0.2 from the very first sample, so the volume steps without a ramp.
    EXPECT_TRUE(Holds(mix, change - 100, change, 0.375f));
    EXPECT_TRUE(Holds(mix, change, change + 4000, 0.25f * 0.3f + 0.125f))
        << "the note is quieter from the next block; the sound effect is unchanged";
    EXPECT_FLOAT_EQ(m.GetVolume(Priority::note), 0.3f);
}

TEST_F(SoundEffectsManagerTest, SetVolumeStoresTheValueUnclampedAndReachesIdleVoices) {
    SoundEffectsManager& m = Manager();
    m.Play(Dc(0.25f, 0.1), Priority::note, 0);
    Step(12);
    ASSERT_FALSE(m.voices[0]->isPlaying());
    // The channel keeps 1.5 as given, while the voice limits itself to 1.
    m.SetVolume(1.5f, Priority::note);
    EXPECT_FLOAT_EQ(m.GetVolume(Priority::note), 1.5f);
    EXPECT_FLOAT_EQ(m.voices[0]->volume(), 1.0f) << "the voice keeps to its own range";
    m.SetVolume(0.2f, Priority::note);
    EXPECT_FLOAT_EQ(m.voices[0]->volume(), 0.2f);
    m.SetVolume(0.7f, Priority::mainTheme);
    EXPECT_FLOAT_EQ(m.voices[0]->volume(), 0.2f) << "another channel's voices are untouched";
}

TEST_F(SoundEffectsManagerTest, AReusedVoiceMovesToItsNewChannel) {
    SoundEffectsManager& m = Manager();
    m.SetVolume(0.5f, Priority::signal);
    m.Play(Dc(0.25f, 0.1), Priority::soundFX, 0);
    Step(12);
    AudioPlayer* voice = m.voices[0].Get();
    ASSERT_FALSE(voice->isPlaying());

    m.Play(Dc(0.25f, 2.0), Priority::signal, 0);
    ASSERT_EQ(m.voices.size(), 1u);
    EXPECT_EQ(voice->priority(), 127);
    EXPECT_FLOAT_EQ(voice->volume(), 0.5f) << "plays at the signal channel's volume";
    // The pool has to match voices by their current priority; a voice still tied to its old
    // channel would drop to 0.2 here.
    m.SetVolume(0.2f, Priority::soundFX);
    EXPECT_FLOAT_EQ(voice->volume(), 0.5f) << "no longer a sound effect";
    m.SetVolume(0.8f, Priority::signal);
    EXPECT_FLOAT_EQ(voice->volume(), 0.8f);
}

// Scene data may give the manager voices of its own object, one per channel.
class PrefilledManagerTest : public SoundTest {
protected:
    // Each pair is a playback priority and a volume. The object is switched on last, because the
    // manager takes its channel volumes from the voices it finds when it becomes active.
    SoundEffectsManager* Make(std::initializer_list<std::pair<int, float>> voices) {
        auto* object = SceneObject::Create("Sounds");
        object->SetActive(false);
        auto* m = object->AddComponent<SoundEffectsManager>();
        for (auto [priority, volume] : voices) {
            auto player = std::make_unique<AudioPlayer>();
            player->SetPlayOnCreation(false);
            player->SetPriority(priority);
            player->SetVolume(volume);
            // The scene object owns the player; the pool holds just a reference to it.
            m->voices.emplace_back(static_cast<AudioPlayer*>(object->AttachComponent(std::move(player))));
        }
        object->SetActive(true);
        return m;
    }
};

TEST_F(PrefilledManagerTest, VolumesComeFromThePrefilledVoices) {
    SoundEffectsManager* m = Make({{128, 0.0f}, {130, 0.6f}});
    EXPECT_EQ(m->volumes.size(), 2u);
    EXPECT_EQ(m->GetVolume(Priority::mainTheme), 0.0f);
    EXPECT_FLOAT_EQ(m->GetVolume(Priority::soundFX), 0.6f);
    // `count` is needed because GetVolume gives 0 both for an unknown channel and for one stored
    // at 0, like the theme here.
    EXPECT_EQ(m->volumes.count(Priority::signal), 0u);

    // Pre-filled voices are reused and, once idle, cleaned like the others.
    m->Play(Dc(0.1f, 0.2), Priority::soundFX, 0);
    EXPECT_EQ(m->voices.size(), 2u);
    EXPECT_TRUE(m->voices[1]->isPlaying()) << "the last idle voice was the soundFX one";
    Seconds(5.1);
    EXPECT_TRUE(m->voices.empty());
}

TEST_F(PrefilledManagerTest, TwoVoicesOfOneChannelKeepTheFirstVolume) {
    SoundEffectsManager* m = Make({{129, 0.4f}, {129, 0.9f}});
    // The voice listed first decides the channel's volume, and the clash is logged once.
    EXPECT_FLOAT_EQ(m->GetVolume(Priority::note), 0.4f);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "share the playback priority 129"), 1);
}

TEST_F(PrefilledManagerTest, AMissingVoiceIsSkippedWithAnErrorAndLeavesAtTheCleaning) {
    SoundEffectsManager* m = Make({{130, 1.0f}, {129, 1.0f}});
    Destroy(m->voices[1].Get());
    // After this frame the destroyed player's reference reads absent, though its slot is still in
    // the pool.
    Step();
    ASSERT_FALSE(m->voices[1]);
    m->Play(Dc(0.1f, 0.5), Priority::soundFX, 0);
    EXPECT_TRUE(m->voices[0]->isPlaying()) << "the live idle voice is taken";
    // Play passes over the empty slot at the end and reuses voice 0, so the pool neither grows nor
    // shrinks before the cleaning.
    EXPECT_EQ(m->voices.size(), 2u);
    m->SetVolume(0.5f, Priority::note);
    // Play and SetVolume each walk the pool and report the empty slot, hence at least two errors.
    EXPECT_GE(Log::CountContaining(LogLevel::Error, "A voice of the pool is missing or destroyed"), 2);
    Seconds(5.1);
    EXPECT_TRUE(m->voices.empty());
}

TEST_F(SoundEffectsManagerTest, AMissingClipPlaysNothing) {
    SoundEffectsManager& m = Manager();
    m.Play(nullptr, Priority::soundFX, 0);
    // A null clip still takes a voice from the pool; it just adds nothing to the mix.
    ASSERT_EQ(m.voices.size(), 1u);
    EXPECT_EQ(m.voices[0]->clip(), nullptr);
    Step(3);
    auto mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, static_cast<int64_t>(mix.size()), 0.0f));
}

// AudioClipPlayer: one clip on one channel of the shared manager.
class AudioClipPlayerTest : public SoundTest {
protected:
    AudioClipPlayer* Make(std::shared_ptr<AudioClip> clip) {
        auto* player = SceneObject::Create("Button")->AddComponent<AudioClipPlayer>();
        player->audioClip = std::move(clip);
        return player;
    }
};

TEST_F(AudioClipPlayerTest, PlaysOnSoundEffectsUnlessTold) {
    AudioClipPlayer* player = Make(Dc(0.25f, 1.0));
    EXPECT_EQ(player->priority, Priority::soundFX);
    player->Play();
    ASSERT_EQ(Manager().voices.size(), 1u);
    EXPECT_EQ(Manager().voices[0]->priority(), 130);
    EXPECT_EQ(Manager().voices[0]->clip(), player->audioClip);
    EXPECT_TRUE(Manager().voices[0]->isPlaying());

    AudioClipPlayer* note = Make(Dc(0.25f, 1.0));
    note->priority = Priority::note;
    note->Play();
    // The first clip is still playing, so the second player gets a new voice at index 1.
    EXPECT_EQ(Manager().voices[1]->priority(), 129);
}

TEST_F(AudioClipPlayerTest, SceneDataPlaysWithOrWithoutADelay) {
    AudioClipPlayer* player = Make(Dc(0.25f, 1.0));
    // The operation is looked up by name and invoked with a Value, the route by which scene data
    // reaches Play.
    const OperationInfo* play = player->type()->FindOperation("Play");
    ASSERT_NE(play, nullptr);
    Step();
    const int64_t block = NextBlock();
    play->invoke(player, Value{}); // a button press: no argument
    play->invoke(player, Value{0.5f});
    Seconds(1.0);
    auto mix = Mix();
    // The call without an argument sounds alone at 0.25 for 24000 samples; then the delayed one
    // joins it and the mix reads 0.5.
    EXPECT_TRUE(Holds(mix, block, block + 24000, 0.25f));
    EXPECT_TRUE(Holds(mix, block + 24000, block + 24400, 0.5f));
}

} // namespace
