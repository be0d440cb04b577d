/*
 * Plays sounds through AudioPlayer components in a headless runtime and checks both what the
 * players report and what was actually mixed. A typical test attaches players with constant-level
 * clips, advances time with Step, then has Mix close the recording and compares spans of frames
 * with expected levels. As a constant clip times its volume gives a flat level and simultaneous
 * voices add up, each span shows which voices sounded and how loudly. The fixture's runtime,
 * scratch folder and system pointer are shared by its helpers, so a test that replaces the runtime
 * or the system also updates that state. Later tests cover scene data, replaced and missing audio
 * systems, the desktop device and clips decoded on first play.
 */
#include "engine/audio/audio_player.h"

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/core/resources.h"
#include "engine/core/type_registry.h"
#include "tests/engine/core/probe.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace Engine;
using namespace Engine::Testing;
using namespace AudioTest;

namespace {

// Step(n) adds n × 800 frames to the mix, so ten steps end at frame 8,000. The literal frame
// numbers in the tests below rest on this value.
constexpr int kFramesPerStep = 800; // 48,000 Hz at 60 frames per second

// A stereo clip holding one constant value, so its level in the mix is simply value × volume
// wherever playback stands. The frame count is rounded rather than truncated because products such
// as 0.1 * 3 are inexact in floating point; a clip one frame short would break the exact span
// limits. 0.1 s gives 4,800 frames, or 9,600 interleaved samples.
std::shared_ptr<AudioClip> Dc(float value, double seconds, const char* name = "dc") {
    const auto frames = static_cast<size_t>(std::llround(seconds * AudioClip::SampleRate));
    return AudioClip::FromPcm(std::vector<float>(frames * 2, value), name);
}

// The scratch folder as the asset root, with a "Sounds" folder in it, while the object lives.
struct ScratchAssetRoot {
    explicit ScratchAssetRoot(const std::filesystem::path& root) {
        Resources::SetAssetRoot(root);
        std::filesystem::create_directories(root / "Sounds");
    }
    ~ScratchAssetRoot() { Resources::SetAssetRoot(previous); }
    ScratchAssetRoot(const ScratchAssetRoot&) = delete;
    ScratchAssetRoot& operator=(const ScratchAssetRoot&) = delete;
    // The default initializer runs before the constructor's body, so this holds the old root by
    // the time SetAssetRoot changes it.
    std::filesystem::path previous = Resources::assetRoot();
};

// A runtime with a headless audio system that records its mix; time passes only through frames.
class AudioPlayerTest : public RuntimeTest {
public:
    // The initializer of `system` uses `scratch`, so `scratch` must stay declared before `system`.
    // The base class has already provided `runtime` at this point.
    AudioPlayerTest() : system(&Audio::InstallHeadless(*runtime, scratch.File("mix.wav"))) {}
    // Goes through the runtime and not through `system`, so it also works after a test has
    // replaced the system or set the pointer to null. It needs a live runtime, which is why a test
    // that resets the runtime must create another.
    ~AudioPlayerTest() override { Audio::Uninstall(*runtime); }

    /// A new runtime with a new recording, for the next row of a table.
    void Fresh() {
        // The system goes before its runtime, then the new runtime is made current before anything
        // is created in it. The new recording reuses the same path, so call Mix for the old row
        // first. Object and player pointers from the previous row must not be used afterwards.
        Audio::Uninstall(*runtime);
        runtime.reset();
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        Log::ClearCapture();
        system = &Audio::InstallHeadless(*runtime, scratch.File("mix.wav"));
    }

    AudioPlayer* AddPlayer(SceneObject* object, std::shared_ptr<AudioClip> clip,
                           bool playOnCreation = false) {
        // Configured before it is attached, as scene data does.
        auto player = std::make_unique<AudioPlayer>();
        player->SetClip(std::move(clip));
        player->SetPlayOnCreation(playOnCreation);
        // Ownership passes to the object; the returned pointer only observes the player. With play
        // on creation set and the object active, the player may already be playing when this
        // returns.
        return static_cast<AudioPlayer*>(object->AttachComponent(std::move(player)));
    }

    /// Finishes the recording and returns the left channel of everything mixed so far.
    std::vector<float> Mix() {
        // The file has to be finished before it is read, so call this once, after the last Step
        // whose sound matters. It needs a system that still has its null device.
        system->nullDevice()->StopRecording();
        SoundFile file = ReadSoundFile(scratch.File("mix.wav"));
        EXPECT_TRUE(file.ok);
        // The recording is interleaved stereo, so there are half as many frames as samples and the
        // left channel sits at the even indices.
        std::vector<float> left(file.samples.size() / 2);
        for (size_t f = 0; f < left.size(); ++f)
            left[f] = file.samples[f * 2];
        return left;
    }

    /// The first frame of `mix` that is not silent, or -1.
    static int64_t FirstSound(const std::vector<float>& mix) {
        // Compares with exact zero, so a clip whose first sample is itself zero is reported one
        // frame or more after its start.
        for (size_t f = 0; f < mix.size(); ++f)
            if (mix[f] != 0.0f)
                return static_cast<int64_t>(f);
        return -1;
    }

    /// True when every frame of [begin, end) of `mix` reads `level`.
    static ::testing::AssertionResult Holds(const std::vector<float>& mix, size_t begin, size_t end,
                                            float level) {
        // The length is checked before any indexing, so a recording that is too short fails with a
        // message. An empty range within the mix passes. The first frame off by more than 1e-6 is
        // reported, which leaves room for rounding when volumes are multiplied and voices summed.
        if (end > mix.size())
            return ::testing::AssertionFailure() << "the mix has only " << mix.size() << " frames";
        for (size_t f = begin; f < end; ++f)
            if (std::abs(mix[f] - level) > 1e-6f)
                return ::testing::AssertionFailure()
                       << "frame " << f << " reads " << mix[f] << ", not " << level;
        return ::testing::AssertionSuccess();
    }

    ScratchDir scratch;
    AudioSystem* system;
};

// Each row runs six steps in total, however it splits them, so one length check of 4,800 frames
// serves the whole table. The rows differ in when the player first becomes both enabled and
// active, which is the moment that should start it.
TEST_F(AudioPlayerTest, PlayOnCreationStartsTheFirstTimeThePlayerRuns) {
    struct Case {
        const char* behaviour;
        std::function<void(AudioPlayerTest&)> act;
        int64_t firstSoundingStep; // -1: never heard
    };
    const Case cases[] = {
        {"added to an active object, it is heard from the first mixed frame",
         [](AudioPlayerTest& t) {
             auto* p = t.AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), true);
             EXPECT_TRUE(p->isPlaying());
             t.Step(6);
         },
         0},
        {"added to an inactive object, it is heard from the frame after the object is activated",
         [](AudioPlayerTest& t) {
             auto* o = SceneObject::Create("speaker");
             o->SetActive(false);
             auto* p = t.AddPlayer(o, Dc(0.5f, 1.0), true);
             t.Step(3);
             EXPECT_FALSE(p->isPlaying());
             o->SetActive(true);
             t.Step(3);
         },
         3},
        {"added disabled, it is heard from the frame after it is enabled",
         [](AudioPlayerTest& t) {
             auto* o = SceneObject::Create("speaker");
             // The object is inactive while the player is attached, so the player can be disabled
             // before it has ever run. Attached to an active object, it would have started at
             // once.
             o->SetActive(false);
             auto* p = t.AddPlayer(o, Dc(0.5f, 1.0), true);
             p->SetEnabled(false);
             o->SetActive(true);
             t.Step(2);
             p->SetEnabled(true);
             t.Step(4);
         },
         2},
        {"without play on creation it stays silent",
         [](AudioPlayerTest& t) {
             auto* p = t.AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), false);
             EXPECT_FALSE(p->isPlaying());
             t.Step(6);
         },
         -1},
        {"enabled again after its first run, it does not start again",
         [](AudioPlayerTest& t) {
             auto* p = t.AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), true);
             // Disabled before any step, the player is stopped before a single frame is mixed.
             // That is why this row expects total silence although the player did start when it
             // was attached.
             p->SetEnabled(false);
             p->SetEnabled(true);
             EXPECT_FALSE(p->isPlaying());
             t.Step(6);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Fresh();
        c.act(*this);
        const std::vector<float> mix = Mix();
        ASSERT_EQ(mix.size(), 6u * kFramesPerStep);
        // Turns a step into its first frame: step 3 becomes 2,400. The value -1 is passed through
        // unscaled because FirstSound returns exactly -1 for silence.
        const int64_t expected = c.firstSoundingStep < 0 ? -1 : c.firstSoundingStep * kFramesPerStep;
        EXPECT_EQ(FirstSound(mix), expected);
        if (expected >= 0) {
            EXPECT_TRUE(Holds(mix, static_cast<size_t>(expected), mix.size(), 0.5f));
        }
    }
}

TEST_F(AudioPlayerTest, IsPlayingThroughADelayedStartAndUntilTheClipsEnd) {
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.25f, 0.25)); // 12,000 frames, 15 steps
    p->PlayDelayed(0.5f);                                                 // 24,000 frames, 30 steps
    EXPECT_TRUE(p->isPlaying());

    // The points sit on both sides of the two edges. The delay ends after step 30 and the clip
    // after step 30 + 15 = 45, so 44 still reads as playing and 45 does not. The waiting time
    // before step 30 counts as playing.
    const struct {
        int afterStep;
        bool playing;
    } timeline[] = {{1, true}, {29, true}, {30, true}, {31, true}, {44, true}, {45, false}, {50, false}};
    int stepped = 0;
    for (const auto& point : timeline) {
        // The table holds absolute step numbers, so only the difference is stepped: from 1 to 29
        // that is 28 steps. The rows must therefore stay in ascending order.
        Step(point.afterStep - stepped);
        stepped = point.afterStep;
        EXPECT_EQ(p->isPlaying(), point.playing) << "after step " << point.afterStep;
    }
    const std::vector<float> mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, 24000, 0.0f));
    EXPECT_TRUE(Holds(mix, 24000, 36000, 0.25f));
    EXPECT_TRUE(Holds(mix, 36000, mix.size(), 0.0f));
}

// Three stretches of ten steps, or 8,000 frames, at volumes 1, 0.25 and 1 again give 0.8, 0.8 ×
// 0.25 = 0.2 and 0.8. The exact limits show that a change neither reaches back into mixed frames
// nor waits for a later step.
TEST_F(AudioPlayerTest, AVolumeChangeMidClipAltersTheSoundFromTheNextFrame) {
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.8f, 1.0));
    p->Play();
    Step(10);
    p->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(p->volume(), 0.25f);
    Step(10);
    p->SetVolume(3.0f); // clamped, as the voice clamps
    EXPECT_FLOAT_EQ(p->volume(), 1.0f);
    Step(10);
    const std::vector<float> mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, 8000, 0.8f));
    EXPECT_TRUE(Holds(mix, 8000, 16000, 0.2f));
    EXPECT_TRUE(Holds(mix, 16000, 24000, 0.8f));
}

TEST_F(AudioPlayerTest, SettingsMadeBeforeTheVoiceExistsReachIt) {
    auto* o = SceneObject::Create("speaker");
    auto* p = AddPlayer(o, Dc(0.5f, 0.1));
    p->SetVolume(0.5f);
    p->SetLoop(true);
    p->SetPriority(3);
    // The voice joins the mixer at the first Play, not when the player is attached, so the
    // settings made above have to be kept until then. The final level of 0.5 × 0.5 = 0.25 shows
    // that the volume reached the mix as well as the getter.
    EXPECT_FALSE(p->voice().isRegistered());
    p->Play();
    EXPECT_TRUE(p->voice().isRegistered());
    EXPECT_FLOAT_EQ(p->voice().volume(), 0.5f);
    EXPECT_TRUE(p->voice().loop());
    EXPECT_EQ(p->voice().priority(), 3);
    Step(30); // three times the clip's length: it loops
    EXPECT_TRUE(p->isPlaying());
    const std::vector<float> mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, mix.size(), 0.25f));
}

// Each row silences a running player in another way and undoes it. The steps divide the mix as
// follows: 5 sounding (to frame 4,000), 5 silenced and 5 running again but idle (to 12,000), then
// 5 after a new Play (to 16,000).
TEST_F(AudioPlayerTest, ADisabledPlayerIsSilent) {
    struct Case {
        const char* behaviour;
        std::function<void(SceneObject& parent, SceneObject& speaker, AudioPlayer& player)> silence;
        std::function<void(SceneObject& parent, SceneObject& speaker, AudioPlayer& player)> undo;
    };
    const Case cases[] = {
        {"disabling the player", [](SceneObject&, SceneObject&, AudioPlayer& p) { p.SetEnabled(false); },
         [](SceneObject&, SceneObject&, AudioPlayer& p) { p.SetEnabled(true); }},
        {"deactivating its object", [](SceneObject&, SceneObject& s, AudioPlayer&) { s.SetActive(false); },
         [](SceneObject&, SceneObject& s, AudioPlayer&) { s.SetActive(true); }},
        {"deactivating a parent of its object",
         [](SceneObject& r, SceneObject&, AudioPlayer&) { r.SetActive(false); },
         [](SceneObject& r, SceneObject&, AudioPlayer&) { r.SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Fresh();
        auto* parent = SceneObject::Create("room");
        auto* speaker = SceneObject::Create("speaker");
        speaker->transform.SetParent(&parent->transform);
        auto* p = AddPlayer(speaker, Dc(0.5f, 1.0), true);
        p->SetLoop(true);
        Step(5);
        c.silence(*parent, *speaker, *p);
        EXPECT_FALSE(p->isPlaying());
        Step(5);
        // Drops earlier messages so that the count below covers just the Play that follows.
        Log::ClearCapture();
        p->Play(); // a silent player stays silent when asked to play
        EXPECT_FALSE(p->isPlaying());
        EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "stays silent"), 1);
        c.undo(*parent, *speaker, *p);
        EXPECT_FALSE(p->isPlaying()) << "running again does not resume the sound";
        Step(5);
        p->Play();
        Step(5);
        const std::vector<float> mix = Mix();
        EXPECT_TRUE(Holds(mix, 0, 4000, 0.5f));
        EXPECT_TRUE(Holds(mix, 4000, 12000, 0.0f));
        EXPECT_TRUE(Holds(mix, 12000, 16000, 0.5f));
    }
}

// Destroy takes effect at the end of a frame, after that frame has been mixed. The sound thus
// lasts the three steps before the call and one more, 4 × 800 = 3,200 frames, and the handle turns
// empty with that same step.
TEST_F(AudioPlayerTest, DestroyingAPlayingPlayerStopsItAndLeavesTheMixer) {
    struct Case {
        const char* behaviour;
        bool destroyObject;
    };
    for (const Case& c : {Case{"destroying the player", false}, Case{"destroying its object", true}}) {
        SCOPED_TRACE(c.behaviour);
        Fresh();
        auto* o = SceneObject::Create("speaker");
        auto* p = AddPlayer(o, Dc(0.5f, 1.0), true);
        Ref<AudioPlayer> handle(p);
        Step(3);
        EXPECT_EQ(system->mixer().registeredVoiceCount(), 1);
        if (c.destroyObject)
            Destroy(o);
        else
            Destroy(p);
        EXPECT_TRUE(handle) << "it reads as present until the end of the frame";
        Step(1); // still heard in this frame: the mix runs before the frame's destructions
        EXPECT_FALSE(handle);
        Step(3);
        EXPECT_EQ(system->mixer().registeredVoiceCount(), 0);
        const std::vector<float> mix = Mix();
        EXPECT_TRUE(Holds(mix, 0, 4 * kFramesPerStep, 0.5f));
        EXPECT_TRUE(Holds(mix, 4 * kFramesPerStep, mix.size(), 0.0f));
    }
}

TEST_F(AudioPlayerTest, PlayersAddedAndDestroyedAtRunTimeOnOneObject) {
    // The sound manager's way: voices are added to its own object and idle ones thrown away.
    auto* manager = SceneObject::Create("manager");
    std::vector<AudioPlayer*> players;
    for (int i = 1; i <= 5; ++i) {
        auto* p = manager->AddComponent<AudioPlayer>();
        // AddComponent attaches the player at once, so the setting is turned off before a clip is
        // given and the explicit Play below is what starts the sound.
        p->SetPlayOnCreation(false);
        p->SetClip(Dc(0.1f, 0.1 * i)); // ends after 6 × i steps
        p->Play();
        players.push_back(p);
    }
    EXPECT_EQ(system->mixer().registeredVoiceCount(), 5);
    Step(13); // the first two have ended
    for (AudioPlayer* p : manager->GetComponents<AudioPlayer>())
        if (!p->isPlaying())
            Destroy(p);
    // The destroyed players leave the object and the mixer at the end of this step, so the counts
    // are checked after it. Clips of 6 and 12 steps have ended by step 13, which leaves three of
    // five.
    Step(1);
    EXPECT_EQ(manager->GetComponents<AudioPlayer>().size(), 3u);
    EXPECT_EQ(system->mixer().registeredVoiceCount(), 3);

    auto* late = manager->AddComponent<AudioPlayer>();
    late->SetClip(Dc(0.1f, 0.1));
    late->Play();
    Step(15); // 29 steps in all: only the longest clip still plays
    for (AudioPlayer* p : manager->GetComponents<AudioPlayer>())
        if (!p->isPlaying())
            Destroy(p);
    Step(1);
    // The clips of 18 and 24 steps and the late one, which ran from step 14 to step 20, have ended
    // by step 29. The fifth lasts exactly 30 steps, so no step may be added before this point
    // without changing the recorded spans.
    ASSERT_EQ(manager->GetComponents<AudioPlayer>().size(), 1u);
    EXPECT_EQ(manager->GetComponents<AudioPlayer>()[0], players[4]);
    EXPECT_EQ(system->mixer().registeredVoiceCount(), 1);

    const std::vector<float> mix = Mix();
    ASSERT_EQ(mix.size(), 30u * kFramesPerStep);
    // The level counts the voices sounding: one ends every 4,800 frames; the late one sounds from
    // the start of step 15 (frame 11,200) for 4,800 frames.
    const struct {
        size_t begin, end;
        float level;
    } spans[] = {
        {0, 4800, 0.5f},      {4800, 9600, 0.4f},   {9600, 11200, 0.3f},  {11200, 14400, 0.4f},
        {14400, 16000, 0.3f}, {16000, 19200, 0.2f}, {19200, 24000, 0.1f},
    };
    for (const auto& span : spans)
        EXPECT_TRUE(Holds(mix, span.begin, span.end, span.level)) << span.begin << ".." << span.end;
}

// Checks that a clone takes over the settings and shares the clip, but not the playing state or
// the registered voice. In the mix the original alone gives 0.2 × 0.5 = 0.1, the clone at full
// volume adds 0.2 for two steps, and stopping it brings back 0.1 while the original plays on.
TEST_F(AudioPlayerTest, ACloneIsIdleAndIndependent) {
    auto root = std::make_unique<SceneObject>("speaker");
    auto player = std::make_unique<AudioPlayer>();
    player->SetClip(Dc(0.2f, 1.0));
    player->SetVolume(0.5f);
    player->SetPriority(7);
    player->SetLoop(true);
    player->SetPlayOnCreation(false);
    root->AttachComponent(std::move(player));
    Template tmpl(std::move(root), "Prefabs/Speaker");

    auto* original = Instantiate(tmpl.root())->GetComponent<AudioPlayer>();
    original->Play();
    Step(2);
    auto* clone = Instantiate(original->sceneObject())->GetComponent<AudioPlayer>();
    ASSERT_NE(clone, original);
    EXPECT_FALSE(clone->isPlaying());
    EXPECT_FALSE(clone->voice().isRegistered());
    EXPECT_EQ(clone->clip(), original->clip());
    EXPECT_FLOAT_EQ(clone->volume(), 0.5f);
    EXPECT_EQ(clone->priority(), 7);
    EXPECT_TRUE(clone->loop());
    EXPECT_FALSE(clone->playOnCreation());

    clone->SetVolume(1.0f);
    clone->Play();
    Step(2);
    clone->Stop();
    EXPECT_TRUE(original->isPlaying());
    EXPECT_FLOAT_EQ(original->volume(), 0.5f);
    Step(2);
    const std::vector<float> mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, 1600, 0.1f));
    EXPECT_TRUE(Holds(mix, 1600, 3200, 0.3f));
    EXPECT_TRUE(Holds(mix, 3200, 4800, 0.1f));
}

TEST_F(AudioPlayerTest, AClonedTemplateWithPlayOnCreationStartsWhenPlaced) {
    auto root = std::make_unique<SceneObject>("chime");
    auto player = std::make_unique<AudioPlayer>();
    player->SetClip(Dc(0.2f, 1.0));
    // Play on creation is left at its default, which is true, so this player would start if the
    // template's objects ran. Only the instantiated copy may do so.
    root->AttachComponent(std::move(player));
    Template tmpl(std::move(root), "Prefabs/Chime");
    EXPECT_FALSE(tmpl.root().GetComponent<AudioPlayer>()->isPlaying()) << "templates never run";
    auto* placed = Instantiate(tmpl.root())->GetComponent<AudioPlayer>();
    EXPECT_TRUE(placed->isPlaying());
    EXPECT_FALSE(tmpl.root().GetComponent<AudioPlayer>()->isPlaying());
}

// Reads scene data through the registry as the scene loader does, loading assets by resource path.
class AssetContext : public FieldReadContext {
public:
    // The fields read in this test hold no object references, so a lookup would be a mistake and
    // is reported through `error` with a null result.
    Object* ResolveReference(std::string_view, std::string& error) override {
        error = "no references here";
        return nullptr;
    }
    // Paths are resolved against the current asset root, so a test that uses this context needs a
    // ScratchAssetRoot alive while it reads fields.
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path,
                                    std::string& error) override {
        return Resources::LoadAsset(type, path, error);
    }
};

TEST_F(AudioPlayerTest, SceneDataNamesItsFieldsAndClipsByResourcePath) {
    ScratchAssetRoot assets(scratch.path);
    ASSERT_TRUE(WriteSoundFile(scratch.File("Sounds/beep.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1,
                               std::vector<float>(4800, 0.5f)));

    const TypeInfo* type = TypeRegistry::Get().Find("Engine.AudioPlayer");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isComponent);
    for (const char* op : {"Play", "Stop", "PlayDelayed"})
        EXPECT_NE(type->FindOperation(op), nullptr) << op;
    EXPECT_EQ(type->FindOperation("PlayDelayed")->arg, ArgKind::Float);

    auto made = type->create();
    auto* player = dynamic_cast<AudioPlayer*>(made.get());
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    EXPECT_EQ(player->priority(), Voice::DefaultPriority);
    EXPECT_FALSE(player->loop());
    EXPECT_TRUE(player->playOnCreation());

    AssetContext context;
    // The order of the rows matters. The two rejected values come after accepted ones for the same
    // fields, so the checks after the loop also prove that a failed read leaves the earlier clip
    // and the priority of 12 in place.
    const struct {
        const char* field;
        DataNode value;
        const char* error; // null: accepted
    } rows[] = {
        {"clip", DataNode::String("Sounds/beep.wav"), nullptr},
        {"volume", DataNode::Number(0.5, false), nullptr},
        {"priority", DataNode::Number(12, true), nullptr},
        {"loop", DataNode::Bool(true), nullptr},
        {"playOnCreation", DataNode::Bool(false), nullptr},
        {"clip", DataNode::String("Sounds/missing.wav"), "missing.wav"},
        {"priority", DataNode::Number(1.5, false), "whole number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        const FieldInfo* field = type->FindField(row.field);
        ASSERT_NE(field, nullptr);
        // An empty result means the value was accepted; otherwise it carries the error text. The
        // last argument says where in the scene data the value stands.
        FieldResult result =
            field->read(player, row.value, context, std::string("components[0].") + row.field);
        if (row.error) {
            ASSERT_TRUE(result.has_value());
            EXPECT_NE(result->find(row.error), std::string::npos) << *result;
        } else {
            EXPECT_FALSE(result.has_value()) << *result;
        }
    }
    ASSERT_NE(player->clip(), nullptr);
    EXPECT_EQ(player->clip()->frames(), 4800);
    EXPECT_FLOAT_EQ(player->volume(), 0.5f);
    EXPECT_EQ(player->priority(), 12);
    EXPECT_TRUE(player->loop());
    EXPECT_FALSE(player->playOnCreation());

    // Placed on an object and played by its operation's name, as a wired event would.
    auto* placed =
        static_cast<AudioPlayer*>(SceneObject::Create("speaker")->AttachComponent(std::move(made)));
    // The delay of 0.05 s is 2,400 frames, or three steps. Nine steps then end at frame 7,200,
    // exactly one pass of the 4,800-frame clip after its start, so without the loop setting the
    // player would no longer be playing. The level is 0.5 from the file × 0.5 volume = 0.25.
    type->FindOperation("PlayDelayed")->invoke(placed, Value(0.05f));
    EXPECT_TRUE(placed->isPlaying());
    EXPECT_EQ(placed->voice().priority(), 12);
    Step(9);
    EXPECT_TRUE(placed->isPlaying()) << "looping";
    const std::vector<float> mix = Mix();
    EXPECT_TRUE(Holds(mix, 0, 2400, 0.0f));
    EXPECT_TRUE(Holds(mix, 2400, mix.size(), 0.25f));
}

// Covers a player that outlives its audio system. Uninstalling stops it and unregisters its voice,
// and the next Play installs a system on demand and registers there. The clip lasts 60 steps, so
// the final check shows that the new system advances time through the runtime's frames.
TEST_F(AudioPlayerTest, UninstallingDetachesThePlayersAndTheyFindTheNextSystem) {
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), true);
    Step(2);
    Audio::Uninstall(*runtime);
    EXPECT_EQ(Audio::SystemOrNull(*runtime), nullptr);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->voice().isRegistered());
    Step(2); // frames run without audio

    Log::ClearCapture();
    p->Play();
    AudioSystem* installed = Audio::SystemOrNull(*runtime);
    ASSERT_NE(installed, nullptr) << "a player that needs a mixer gets a silent headless system";
    EXPECT_EQ(Log::CountContaining(LogLevel::Info, "no audio system"), 1);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(installed->mixer().registeredVoiceCount(), 1);
    Step(60);
    EXPECT_FALSE(p->isPlaying()) << "the silent system still keeps time";
    // The fixture's pointer still named the uninstalled system.
    system = installed;
}

TEST_F(AudioPlayerTest, InstallingAgainReplacesTheSystem) {
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), true);
    Step(1);
    AudioSystem& second = Audio::InstallHeadless(*runtime);
    EXPECT_EQ(Audio::SystemOrNull(*runtime), &second);
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_EQ(second.mixer().registeredVoiceCount(), 1);
    Step(1);
    // The new mixer counts from zero: the step taken before the replacement is not included, so
    // one step reads 800.
    EXPECT_EQ(second.mixer().mixedFrames(), kFramesPerStep);
    system = &second;
}

TEST_F(AudioPlayerTest, TheRuntimeGoingAwayTakesItsSystemAlong) {
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 1.0), true);
    p->SetLoop(true);
    Step(2);
    // Without Uninstall or StopRecording here, a complete file of 2 × 800 frames shows that
    // destroying the runtime also closes the recording.
    const std::string recording = scratch.File("mix.wav");
    Runtime* gone = runtime.get();
    runtime.reset(); // the player is destroyed while it plays, then the system with the frame hooks
    EXPECT_EQ(Audio::SystemOrNull(*gone), nullptr);
    SoundFile file = ReadSoundFile(recording);
    ASSERT_TRUE(file.ok) << "the recording was finished";
    EXPECT_EQ(file.info.frames, 2 * kFramesPerStep);

    // The fixture's destructor uninstalls from `runtime`, so it must find a live one again.
    runtime = std::make_unique<Runtime>();
    Runtime::SetCurrent(runtime.get());
    system = &Audio::InstallHeadless(*runtime, scratch.File("mix.wav"));
}

// Selects SDL's audio driver for one test and puts the environment back afterwards.
class AudioDriverScope {
public:
    explicit AudioDriverScope(const char* driver) {
        // The old value is copied into a string before setenv is called, as the pointer from
        // getenv may not survive a change to the environment.
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            previous = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverScope() {
        if (previous)
            ::setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty when the variable was not set, in which case the destructor removes it rather than
    // leaving it set to an empty string.
    std::optional<std::string> previous;
};

TEST_F(AudioPlayerTest, TheDesktopSystemWithoutASoundCardStillKeepsTime) {
    // SDL has no driver by this name, so opening the sound card fails and the device must use its
    // fallback. The scope has to exist before the steps below, because the opening happens during
    // them.
    AudioDriverScope driver("no-such-driver");
    AudioSystem& desktop = Audio::InstallDesktop(*runtime);
    // Installing the desktop system replaced the fixture's headless one, so helpers that use
    // `system`, such as Mix, are not available in this test.
    system = nullptr;
    // The sound card opens once the first frame has been shown; until then a null device keeps time.
    EXPECT_NE(desktop.nullDevice(), nullptr);
    auto* p = AddPlayer(SceneObject::Create("speaker"), Dc(0.5f, 0.1), true);
    Step(1);
    EXPECT_NE(desktop.nullDevice(), nullptr);
    Step(1);
    auto* sdl = dynamic_cast<SdlAudioDevice*>(&desktop.device());
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(sdl->usingFallback());
    EXPECT_EQ(desktop.nullDevice(), nullptr);
    EXPECT_TRUE(p->isPlaying()) << "a sound started before the switch plays on";

    Step(3);
    EXPECT_TRUE(p->isPlaying());
    Step(1);
    EXPECT_FALSE(p->isPlaying());
    // The clip's 0.1 s are six steps, the first of them mixed before the device switch. Ending
    // right after the sixth, with 4,800 frames mixed in total, shows that the switch neither lost
    // nor repeated time.
    EXPECT_EQ(desktop.mixer().mixedFrames(), 6 * kFramesPerStep);
}

} // namespace

namespace {

// A clip named by scene data is decoded when it is first played: the frame that plays it hears
// it from its first sample, exactly as a clip decoded beforehand, also when it is long enough to
// be decoded as it plays and when it loops.
TEST_F(AudioPlayerTest, AClipFromSceneDataIsDecodedAtItsFirstPlayAndSoundsAsOneDecodedBefore) {
    ScratchAssetRoot assets(scratch.path);
    struct Case {
        const char* what;
        const char* file;
        double seconds;
        bool loop;
    };
    const Case cases[] = {
        {"a short clip", "Sounds/short.wav", 0.4, false},
        {"a long clip, decoded as it plays", "Sounds/long.wav", 7.0, false},
        {"a long looped clip", "Sounds/theme.wav", 4.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int frames = static_cast<int>(c.seconds * AudioClip::SampleRate);
        // The sine's first sample is zero, so the first audible frame comes after the frame where
        // playback starts. The test therefore compares FirstSound between two recordings instead
        // of expecting frame 2,400.
        ASSERT_TRUE(WriteSoundFile(scratch.File(c.file), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1,
                                   Sines(48000, frames, {330}, 0.6)));
        // Both recordings take the same steps in a fresh runtime, so a difference between them can
        // come only from how the clip was loaded. The 2.5 s beyond the clip's length show the
        // silence after its end, or the wrap: the 4.5 s loop is recorded for 7 s after Play.
        const auto recordPlaying = [&](std::shared_ptr<AudioClip> clip) {
            Fresh();
            auto* player = AddPlayer(SceneObject::Create("Speaker"), clip);
            player->SetLoop(c.loop);
            Step(3);
            player->Play();
            Step(static_cast<int>((c.seconds + 2.5) * 60));
            return Mix();
        };
        const AudioClipResult atOnce = AudioClip::TryLoadFile(scratch.File(c.file));
        ASSERT_TRUE(atOnce) << atOnce.error;
        const std::vector<float> expected = recordPlaying(atOnce.clip);

        // Makes the load below start from the file and not from a clip already in the cache. The
        // path is relative to the asset root, whereas TryLoadFile was given the full path of the
        // same file.
        Resources::ClearCache();
        auto fromData = Resources::Load<AudioClip>(c.file);
        ASSERT_TRUE(fromData);
        EXPECT_FALSE(fromData->isDecoded()) << "loading the clip decodes nothing";
        const std::vector<float> heard = recordPlaying(fromData);
        // The lengths are compared first so that a short recording is reported as such and not as
        // a difference in samples.
        ASSERT_EQ(heard.size(), expected.size());
        EXPECT_EQ(FirstSound(heard), FirstSound(expected)) << "it starts on the frame it was played";
        EXPECT_TRUE(heard == expected) << "sample for sample";
        EXPECT_TRUE(fromData->isDecoded()) << "decoded by the time it played through";
    }
}

} // namespace
