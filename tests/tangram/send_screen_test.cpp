// The send screen: the disc's drag, take-off and fall back, the signal and the timed reset, the
// back key and the first-time tutorial; and the play screen's send popup opening it.

#include "tests/tangram/tangram_fixture.h"

#include "audio/audio_clip_player.h"
#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/resources.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tangram/tangram_send_controller.h"
#include "tangram/tangram_swipe_send.h"
#include "tweens/tween_alpha.h"

using namespace TangramTesting;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Drives the send screen from opening to leaving: the disc is dragged and released, flies up or
// falls back, and a completed flight plays the signal and later resets the screen. The fixture
// builds the screen in code and keeps it hidden until Show passes in a signal and a picture. Most
// tests skip the gesture system and call the disc's drag handlers directly with a hand-made event,
// then count frames with Step. Heights are local to the disc's parent, where -195 is the resting
// place.
Engine::UIRect* AddRect(Engine::SceneObject* o, Vec2 size, bool stretch = false) {
    auto* r = o->AddComponent<Engine::UIRect>();
    if (stretch) {
        r->SetAnchors({0, 0}, {1, 1});
        r->SetSizeDelta({0, 0});
    } else {
        r->SetSizeDelta(size);
    }
    return r;
}

Engine::SceneObject* Child(Engine::SceneObject* parent, const char* name) {
    Engine::SceneObject* o = Engine::SceneObject::Create(name);
    o->transform.SetParent(&parent->transform, false);
    return o;
}

class SendScreenTest : public TangramTest {
public:
    // Building is kept apart from construction so that a test can destroy the canvas and call
    // Build again, as a later start of the app would.
    SendScreenTest() { Build(); }

    // The send screen as the scene has it, under a canvas, hidden until Show.
    void Build() {
        // The map is not under the canvas, so it survives when the canvas is destroyed, and a
        // second Build uses it again.
        if (!map)
            map = Engine::SceneObject::Create("Map")->AddComponent<MapRecorder>();
        canvas = Engine::SceneObject::Create("Canvas");
        AddRect(canvas, {0, 0});
        canvas->AddComponent<Engine::Canvas>();
        Engine::SceneObject* screen = Child(canvas, "Send");
        screen->SetActive(false);
        AddRect(screen, {}, true);
        Engine::SceneObject* area = Child(screen, "DiscArea");
        AddRect(area, {400, 800});
        Engine::SceneObject* discObject = Child(area, "Disc");
        AddRect(discObject, {300, 300})->SetAnchoredPosition({0, -195});
        discObject->AddComponent<Engine::UIImage>();
        disc = discObject->AddComponent<TangramSwipeSend>();
        Engine::SceneObject* previewObject = Child(discObject, "Preview");
        AddRect(previewObject, {10, 10});
        preview = previewObject->AddComponent<Engine::UIImage>();
        tutorial = Child(screen, "Tutorial");
        tutorial->SetActive(false);
        send = screen->AddComponent<TangramSendController>();
        for (const char* name : {"Arrow1", "Arrow2"}) {
            Engine::SceneObject* a = Child(screen, name);
            a->AddComponent<Engine::UIImage>();
            auto* t = a->AddComponent<Tweens::TweenAlpha>();
            // Off to begin with, so finding them enabled after Show proves that Show started them.
            t->SetEnabled(false);
            t->from = 0.2f;
            t->to = 0.9f;
            t->style = Tweens::Tween::Style::PingPong;
            arrows.push_back(t);
            send->arrowsTweens.emplace_back(t);
        }
        send->tangramMapController = map;
        send->previewImage = preview;
        send->tutorialPopup = tutorial;
        send->swipeSend = disc;
        send->hfMask = Engine::SceneObject::Create("Mask")->AddComponent<AudioClipPlayer>();
        // Counts completed flights. Tests that run several cases set it back to 0 themselves.
        disc->swipeSent.AddListener([this] { ++sent; });
    }

    void Show() {
        std::vector<float> pcm(4800 * 2, 0.1f);
        // A new clip on each call, so SignalVoices counts only voices that play the signal of the
        // latest Show.
        signal = Engine::AudioClip::FromPcm(std::move(pcm), "signal");
        picture = Engine::Sprite::Create(nullptr);
        // Hidden as it would be behind the send screen, so a test can tell whether the back key
        // brings it up again.
        map->sceneObject().SetActive(false);
        send->Show(signal, picture);
    }

    // Only the last movement is filled in, because the speed of a release is judged from that step
    // and the frame's duration.
    static Engine::PointerEvent Release(Vec2 lastStep) {
        Engine::PointerEvent ev;
        ev.delta = lastStep;
        return ev;
    }
    float DiscY() const { return disc->transform().localPosition.y; }

    // Voices of the shared sound manager that were given the signal, on the signal channel.
    int SignalVoices() const {
        int n = 0;
        // A voice slot may be empty, hence the null check. The clip and the channel must both
        // match.
        for (auto& v : SoundEffectsManager::Instance()->voices)
            if (v && v->clip() == signal &&
                v->priority() == static_cast<int>(SoundEffectsManager::Priority::signal))
                ++n;
        return n;
    }

    Engine::SceneObject* canvas = nullptr;
    Engine::SceneObject* tutorial = nullptr;
    TangramSendController* send = nullptr;
    TangramSwipeSend* disc = nullptr;
    Engine::UIImage* preview = nullptr;
    // These are plain pointers into the canvas and Build appends to them, so clear the list when
    // the canvas is destroyed.
    std::vector<Tweens::TweenAlpha*> arrows;
    std::shared_ptr<Engine::AudioClip> signal;
    std::shared_ptr<Engine::Sprite> picture;
    int sent = 0;
};

TEST_F(SendScreenTest, ShowOpensTheScreenWithTheDiscAtRestAndTheArrowsAnimating) {
    Show();
    EXPECT_TRUE(send->sceneObject().activeSelf());
    EXPECT_EQ(send->signal, signal);
    EXPECT_EQ(preview->sprite(), picture);
    EXPECT_EQ(DiscY(), -195);
    for (auto* a : arrows)
        EXPECT_TRUE(a->enabled());
}

TEST_F(SendScreenTest, ReleaseFasterThanTheThresholdSendsAndSlowerFallsBack) {
    struct Case {
        // The length of the step counts, not just its height, and the limit of 40 is strict: (24,
        // 32) is exactly 40 long and falls back, while (30, 27) is about 40.4 and sends.
        Vec2 lastStep;
        bool sends;
    } cases[] = {{{0, 40}, false}, {{24, 32}, false}, {{0, 40.1f}, true}, {{30, 27}, true}, {{0, 0}, false}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastStep.y);
        sent = 0;
        disc->Reset();
        auto ev = Release(c.lastStep);
        disc->OnEndDrag(ev);
        // Long enough for the slowest sending case: climbing 2200 units at 40.1 a frame takes 55
        // frames.
        Step(Frames(1.0));
        EXPECT_EQ(sent, c.sends ? 1 : 0);
        EXPECT_EQ(DiscY() >= TangramSwipeSend::kTopY, c.sends);
    }
}

TEST_F(SendScreenTest, TheSameFlickSendsAt60120And144HzAndASlowOneFallsBackAtEach) {
    // A finger moving 3000 px/s moves 50 px in a 60 Hz frame, 25 at 120 Hz, about 20.8 at 144 Hz;
    // one moving 1800 px/s moves 30, 15 and 12.5: the release speed per 60 Hz frame is what counts.
    struct Case {
        const char* what;
        double hz;
        float pixelsPerSecond;
        bool sends;
    } cases[] = {
        {"a flick at 60 Hz", 60, 3000, true},        {"the same flick at 120 Hz", 120, 3000, true},
        {"the same flick at 144 Hz", 144, 3000, true}, {"a slow push at 60 Hz", 60, 1800, false},
        {"a slow push at 120 Hz", 120, 1800, false},   {"a slow push at 144 Hz", 144, 1800, false},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent = 0;
        // The release reads the duration of the latest frame, so one frame of the wanted length
        // has to pass before OnEndDrag.
        Step(1, 1.0 / c.hz); // the frame of the release lasts 1/hz
        disc->Reset();
        auto ev = Release({0, c.pixelsPerSecond / static_cast<float>(c.hz)});
        disc->OnEndDrag(ev);
        Step(static_cast<int>(c.hz * 1.5), 1.0 / c.hz);
        EXPECT_EQ(sent, c.sends ? 1 : 0);
    }
    // A step of 25 in 1/120 s is scaled by (1/60) / (1/120) = 2. At 144 Hz the flick's 20.8 is
    // scaled by 2.4 and also gives 50, above the limit of 40, while the slow push comes to 30 at
    // each rate.
    EXPECT_FLOAT_EQ(TangramSwipeSend::SpeedPer60HzFrame(25, 1.0f / 120), 50);
    EXPECT_FLOAT_EQ(TangramSwipeSend::SpeedPer60HzFrame(25, 0), 25) << "no frame time reads as 60 Hz";
}

TEST_F(SendScreenTest, AFlickAtSpeed100RisesFor22FramesAndSignalsInTheFrameAfter) {
    Show();
    // The offsets in x and z show that the release puts the disc back on its vertical line: both
    // are 0 right afterwards.
    disc->transform().localPosition = {12, -195, 3};
    auto ev = Release({0, 100});
    disc->OnEndDrag(ev); // the first rise happens at once, in the frame of the release
    EXPECT_EQ(disc->transform().localPosition, Vec3(0, -95, 0));
    // With the rise made by the release itself this is 22 rises, from -195 to 2005. The signal
    // waits for the frame after the disc has reached the top.
    Step(21);
    EXPECT_EQ(DiscY(), -195 + 22 * 100);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(SignalVoices(), 0);
    Step();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(SignalVoices(), 1);
    Step(5);
    EXPECT_EQ(DiscY(), 2005); // it stays where the take-off left it
    EXPECT_EQ(sent, 1);
}

TEST_F(SendScreenTest, ASlowReleaseRisesALittleThenFallsBackToExactlyTheRestingHeight) {
    Show();
    disc->transform().localPosition = {0, -100, 0};
    auto ev = Release({0, 30});
    disc->OnEndDrag(ev);
    std::vector<float> path{DiscY()};
    for (int i = 0; i < 40; ++i) {
        Step();
        path.push_back(DiscY());
    }
    // Each frame takes another 9.81 off the speed before moving: the steps are 20.19, 10.38 and
    // 0.57, and the fourth is already downwards at -9.24.
    EXPECT_FLOAT_EQ(path[0], -100 + (30 - 9.81f));
    EXPECT_FLOAT_EQ(path[1], path[0] + (30 - 2 * 9.81f));
    EXPECT_FLOAT_EQ(path[2], path[1] + (30 - 3 * 9.81f));
    // Then it sinks faster each frame and lands exactly at rest, where it stays.
    const auto landed = std::find(path.begin(), path.end(), -195.0f);
    ASSERT_NE(landed, path.end());
    // Starts at the first pair of steps after the peak and leaves out the landing, whose step is
    // cut short at the resting height: about 30 where the fall before it was about 39.
    for (auto it = path.begin() + 4; it < landed; ++it) {
        EXPECT_LT(*it - *(it - 1), *(it - 1) - *(it - 2));
    }
    EXPECT_TRUE(std::all_of(landed, path.end(), [](float y) { return y == -195.0f; }));
    EXPECT_EQ(sent, 0);
}

TEST_F(SendScreenTest, TheDiscFollowsTheFingerUpButNeverBelowRest) {
    Show();
    Step();
    const Vec3 before = disc->transform().position();
    const float rest = before.y;
    Engine::PointerEvent ev;
    ev.position = {300, rest + 150};
    disc->OnBeginDrag(ev);
    // The disc takes the finger's own height, not its movement since the drag began: the drag
    // starts 150 above the disc and the disc goes straight there.
    disc->OnDrag(ev);
    EXPECT_NEAR(disc->transform().position().y, rest + 150, 1e-3);
    EXPECT_NEAR(disc->transform().position().x, before.x, 1e-3); // only y follows
    ev.position = {300, rest - 120};
    // The finger is now 120 below the resting height, and the disc stops at rest instead of
    // following.
    disc->OnDrag(ev);
    EXPECT_EQ(DiscY(), -195);
    // A new drag halts a fall in progress.
    disc->transform().localPosition = {0, 0, 0};
    auto release = Release({0, 5});
    disc->OnEndDrag(release);
    // Released at height 0 with speed 5, the disc has moved by 5 - 9.81 = -4.81, so it is still
    // well above rest and would go on falling.
    const float falling = DiscY();
    disc->OnBeginDrag(ev);
    Step(3);
    EXPECT_EQ(DiscY(), falling);
}

TEST_F(SendScreenTest, AfterASendTheArrowsHoldTheirEndLookUntilTheResetTwoAndAHalfSecondsLater) {
    Show();
    auto ev = Release({0, 200});
    disc->OnEndDrag(ev);
    // At 200 a frame the disc needs 11 rises to reach 2005, the first of them in the release, and
    // signals a frame later. One more frame has passed when the arrows are checked.
    Step(12);
    ASSERT_EQ(sent, 1);
    for (auto* a : arrows) {
        EXPECT_FALSE(a->enabled());
        // The arrows stop at their tween's end value, 0.9, wherever in the swing they were.
        EXPECT_FLOAT_EQ(a->value(), 0.9f);
    }
    // Ends just before the 2.5 seconds are up, with the disc still at the top; the next three
    // frames cross the mark.
    Step(Frames(2.5) - 3);
    EXPECT_GE(DiscY(), TangramSwipeSend::kTopY);
    Step(3);
    EXPECT_EQ(DiscY(), -195);
    for (auto* a : arrows)
        EXPECT_TRUE(a->enabled());
    // The reset puts the screen back without playing the signal a second time.
    EXPECT_EQ(SignalVoices(), 1);
}

TEST_F(SendScreenTest, TheBackKeyReturnsToTheMapAndCancelsThePendingReset) {
    Show();
    auto ev = Release({0, 300});
    disc->OnEndDrag(ev);
    // Eight rises of 300, the first in the release, take the disc to 2205, and the eighth step
    // after it signals.
    Step(8);
    ASSERT_EQ(sent, 1);
    PressKey(Engine::KeyCode::Escape);
    EXPECT_FALSE(send->sceneObject().activeSelf());
    EXPECT_TRUE(map->sceneObject().activeSelf());
    // Passes the 2.5 seconds after which the reset would have run.
    Step(Frames(3.0));
    EXPECT_FALSE(send->sceneObject().activeSelf()); // no reset brought it back
    Show();
    // The cancelled reset never moved the disc back, so Show has to put it at rest and restart the
    // arrows itself.
    EXPECT_EQ(DiscY(), -195);
    for (auto* a : arrows)
        EXPECT_TRUE(a->enabled());
}

TEST_F(SendScreenTest, TheTutorialShowsOnTheFirstOpeningAfterInstallationOnly) {
    Show();
    EXPECT_TRUE(tutorial->activeSelf());
    // The field holds what the settings said when the screen opened, so it is still false on the
    // first opening although the stored key is already 1.
    EXPECT_FALSE(send->tutorialShownOnce);
    EXPECT_EQ(settings->GetInt(TangramSendController::kTutorialShownOnceKey), 1);
    tutorial->SetActive(false);
    // A later start of the app: a new send screen over the same settings.
    Engine::Destroy(canvas);
    Step();
    // The old arrows went with the canvas; without clearing, the list would keep pointers to them
    // in front of the new ones.
    arrows.clear();
    Build();
    Show();
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_TRUE(send->tutorialShownOnce);
}

// The play screen's send popup: "yes" opens the send screen with the finished level's signal and
// shape, and neither the play screen nor the map stays open.
TEST_F(SendScreenTest, ThePopupsSendButtonOpensTheSendScreenWithTheLevelsSignalAndShape) {
    auto level = MakeLevel("One", {{"P", 1, 360, {0, 0}}}, {{"N", 1, {0, 0}}});
    level->root().GetComponent<TangramLevelController>()->Signal = Engine::AudioClip::FromPcm({0, 0}, "one");
    MapRecorder* sendMap = map;
    MakePlayScreen({level});
    // MakePlayScreen has put a new map in place, so the send screen is pointed at it before the
    // one from Build is destroyed.
    send->tangramMapController = map;
    Engine::Destroy(&sendMap->sceneObject());
    play->tangramSendController = send;
    map->sceneObject().SetActive(false);
    play->GoToLevel(0);
    // The level's only piece snaps in the first frame, and the popup opens three seconds after
    // that.
    Step(Frames(3.0) + 2);
    ASSERT_TRUE(popup->activeSelf());
    // Taken before the button is pressed, because the active level is gone afterwards and could no
    // longer be asked. Only the address is compared.
    auto* clip = play->activeLevel->Signal.get();
    play->OnOkSentButton();
    Step();
    EXPECT_TRUE(send->sceneObject().activeSelf());
    EXPECT_EQ(send->signal.get(), clip);
    EXPECT_FALSE(play->sceneObject().activeSelf());
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(map->sceneObject().activeSelf());
    EXPECT_FALSE(play->activeLevel);
}

} // namespace
