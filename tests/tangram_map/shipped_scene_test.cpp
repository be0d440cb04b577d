// The tangram scene as shipped, at the screen shapes children's devices have: the map centres each
// card, every piece and niche starts on screen, forgiving drops snap and far ones never do, and the
// feedback (a wrong drop, a locked piece or card), the celebration, "Sent!", the one-time reward
// and the music happen when they should on the simulated clock.

#include "audio/audio_clip_player.h"
#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/data/scene_data.h"
#include "engine/gestures/selectable.h"
#include "engine/input/collider_polygon.h"
#include "engine/input/input.h"
#include "engine/input/screen_to_world.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scene_renderer.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"
#include "tangram/celebration.h"
#include "tangram/map/tangram_map_controller.h"
#include "tangram/map/tangram_map_level_button_controller.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tangram/tangram_send_controller.h"
#include "tangram/tangram_swipe_send.h"
#include "tangram/wiggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Engine;

namespace {

// Serves as the bound for loops over the map's cards and the levels, which are indexed from 0: the
// last level is kLevels - 1, that is 29, while traces print it as level 30.
constexpr int kLevels = 30;
constexpr int kSmallTriangle = 3;
using Polygon = std::vector<Vec2>;

// `shape` serves as the label in failure traces; `pixels` is the resolution handed to Open.
struct Screen {
    const char* shape;
    Vec2i pixels;
};

// Landscape 4:3, 16:10, 16:9, 2:1, 19.5:9; portrait 3:4, 10:16 and 9:16.
const Screen kScreens[] = {
    {"4:3", {1024, 768}},   {"16:10", {1280, 800}}, {"16:9", {1280, 720}}, {"2:1", {1600, 800}},
    {"19.5:9", {1560, 720}}, {"3:4", {768, 1024}},   {"10:16", {800, 1280}}, {"9:16", {720, 1280}},
};

// The count is a non-fatal expectation, so a wrong number of components is reported and the test
// goes on: with several it returns the first, with none it returns null, which the caller has to
// check.
template <class T>
T* Only(Runtime& runtime) {
    auto found = runtime.FindComponents<T>();
    EXPECT_EQ(found.size(), 1u) << "of type " << typeid(T).name();
    return found.empty() ? nullptr : found.front();
}

// Gives each test its own runtime, settings and headless audio over the real asset folder. Much of
// this hangs on process-wide current pointers, so the constructor remembers the previous runtime
// and asset root, and the destructor puts both back. A test calls Open first, as the map, play and
// send pointers are null until then.
class ShippedSceneTest : public ::testing::Test {
public:
    ShippedSceneTest() {
        previous = Runtime::CurrentOrNull();
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        // The store starts empty and lives in memory, so a test begins as a fresh install unless
        // it sets keys. Keys that the scene reads as it opens have to be set before Open.
        settings = SettingsStore::OpenInMemory();
        SettingsStore::SetCurrent(settings.get());
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        Input::Install(*runtime);
        Audio::InstallHeadless(*runtime);
        previousAssets = Resources::assetRoot();
        Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        Data::Install(*runtime);
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        // The language is fixed because a test compares the label with the English text "Sent!".
        Orvale::Utilities::Localization::language("English");
        platform.display.SetResolution({1280, 800});
    }
    ~ShippedSceneTest() override {
        // The runtime goes first, while the input, resources and settings its objects may still
        // use are in place. The current settings pointer is cleared here because the store itself
        // is a member and is destroyed only after this body ends.
        runtime.reset();
        Input::Reset();
        ScreenToWorld::Reset();
        Resources::ClearCache();
        Resources::SetAssetRoot(previousAssets);
        Orvale::Utilities::LocalizationTestAccess::ResetAll();
        SettingsStore::SetCurrent(nullptr);
        Runtime::SetCurrent(previous);
    }

    /// Opens the tangram scene on a screen of `pixels` and runs its first frames.
    void Open(Vec2i pixels = {1280, 800}) {
        // The resolution is set before the load, so the scene's first layout already uses this
        // screen. Single mode lets a test call Open repeatedly, once per screen shape or to
        // imitate a restart with the same settings.
        platform.display.SetResolution(pixels);
        Log::SetEchoToStderr(true);
        ASSERT_TRUE(runtime->LoadSceneNow("Tangram", SceneLoadMode::Single));
        Log::SetEchoToStderr(false);
        Step(2);
        map = Only<TangramMapController>(*runtime);
        play = nullptr;
        for (auto* p : runtime->FindComponents<TangramPlayController>())
            play = p;
        ASSERT_NE(map, nullptr);
        // The play screen starts inactive: reach it through the map.
        play = map->tangramPlayController.Get();
        send = map->tangramSendController.Get();
        ASSERT_NE(play, nullptr);
        ASSERT_NE(send, nullptr);
    }
    // Each frame advances the clock by exactly 1/60 s. Nothing waits for real time, so timings in
    // the tests are frame counts and come out the same on a slow machine.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60.0);
    }
    // Rounds to whole frames rather than truncating, so a product just below a whole number loses
    // no frame: 0.1 s gives 6 frames and 2.5 s gives 150.
    void Seconds(double s) { Step(static_cast<int>(std::lround(s * 60))); }
    // The event is fed first and the frame then handles it, so its effects can be checked as soon
    // as the helper returns. Press, Move and Release each cost one frame and Tap costs two, which
    // counts towards any timing measured afterwards.
    void Press(Vec2 p) {
        Input::FeedPointerDown(0, p);
        Step();
    }
    void Move(Vec2 p) {
        Input::FeedPointerMove(0, p);
        Step();
    }
    void Release(Vec2 p) {
        Input::FeedPointerUp(0, p);
        Step();
    }
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }

    /// Opens level `index` as the map does: the map hides, the play screen clones the level.
    void OpenLevel(int index) {
        // Goes past the level buttons and their locks, so a test can open any level whatever
        // progress is stored.
        map->sceneObject().SetActive(false);
        play->GoToLevel(index);
    }
    TangramLevelController* Level() const { return play->activeLevel.Get(); }
    // Pieces and Niches read the open level afresh on each call and go through Level() unchecked,
    // so a level has to be open. Picking a piece changes its place among its siblings, so a
    // sequence that relies on positions in the list should keep one result.
    std::vector<Tan*> Pieces() const { return Level()->tansObject->GetComponentsInChildren<Tan>(true); }
    std::vector<TanNiche*> Niches() const { return Level()->nichesObject->GetComponentsInChildren<TanNiche>(true); }
    /// The niche each piece belongs in: the first free one of its kind, in list order.
    std::vector<std::pair<Tan*, TanNiche*>> Pairs() const {
        // A niche is taken out of `free` once matched, so two pieces of the same kind get
        // different niches. A piece with no free niche left is skipped, which can make the result
        // shorter than Pieces().
        std::vector<std::pair<Tan*, TanNiche*>> out;
        std::vector<TanNiche*> free = Niches();
        for (Tan* t : Pieces()) {
            auto it = std::find_if(free.begin(), free.end(), [&](TanNiche* n) { return n->PieceId() == t->PieceId(); });
            if (it == free.end())
                continue;
            out.emplace_back(t, *it);
            free.erase(it);
        }
        return out;
    }
    // The shape and the placement are separate so that one piece can be measured in two places:
    // with its own transform it gives the outline where it lies, with a niche's transform the
    // outline it would have once snapped there.
    static Polygon Outline(const Tan& shape, const Transform& placement) {
        Polygon out;
        for (Vec2 p : shape.GetComponent<ColliderPolygon>()->points)
            out.push_back(placement.TransformPoint(Vec3(p)).XY());
        return out;
    }
    static Vec2 At(const Component* c) { return c->transform().position().XY(); }
    static float AngleZ(const Component* c) { return c->transform().eulerAngles().z; }
    /// Voices of the sound manager now playing `clip`.
    static int Playing(const std::shared_ptr<AudioClip>& clip) {
        // Clips are compared by identity, not by content, and a null clip counts as 0. The count
        // covers this moment only: a sound that has already ended is not seen.
        int n = 0;
        for (auto& v : SoundEffectsManager::Instance()->voices)
            n += v && clip && v->isPlaying() && v->clip() == clip ? 1 : 0;
        return n;
    }
    static std::shared_ptr<AudioClip> ClipOf(const Ref<AudioClipPlayer>& player) {
        return player ? player->audioClip : nullptr;
    }
    /// The looped voice of the main theme, or null.
    static AudioPlayer* Theme() {
        for (auto& v : SoundEffectsManager::Instance()->voices)
            if (v && v->isPlaying() && v->loop())
                return v.Get();
        return nullptr;
    }
    /// Puts every piece of the open level on its niche, exactly.
    void Solve() {
        // Moves the pieces without any pointer events, so nothing snaps yet. The level notices
        // them in the next frame, which is why callers run a frame or more before looking at the
        // result.
        for (auto [tan, niche] : Pairs()) {
            tan->transform().SetPosition(niche->transform().position());
            tan->transform().SetRotation(niche->transform().rotation());
        }
    }

    // Declared first, so it exists before the constructor creates the runtime and is destroyed
    // after the other members.
    TestPlatform platform;
    std::unique_ptr<Runtime> runtime;
    Runtime* previous = nullptr;
    std::unique_ptr<SettingsStore> settings;
    std::filesystem::path previousAssets;
    // These three point into the scene, which owns the objects. Each Open replaces them, so a
    // pointer copied before a second Open must not be used after it.
    TangramMapController* map = nullptr;
    TangramPlayController* play = nullptr;
    TangramSendController* send = nullptr;
};

TEST_F(ShippedSceneTest, OpeningTheSceneReadsNoLevelAndALevelIsReadWhenItOpens) {
    Open();
    ASSERT_EQ(play->levels.size(), 30u);
    for (const TemplateRef& level : play->levels)
        EXPECT_FALSE(level.IsLoaded()) << level.path() << " was read with the scene";
    // The cards show their previews from the scene's own pictures, not from the levels.
    for (const auto& button : map->levelButtons) {
        ASSERT_TRUE(button && button->preview) << "a card without its preview";
        EXPECT_TRUE(button->preview->sprite()) << button->sceneObject().name << " shows no preview";
    }
    // Goes through the map's own handler instead of OpenLevel, so the load is checked on the path
    // a tap on the card takes.
    map->OnLevelPlayButton(map->levelButtons[0].Get());
    Step();
    ASSERT_NE(Level(), nullptr) << "level 1 opened";
    EXPECT_TRUE(play->levels[0].IsLoaded());
    for (size_t i = 1; i < play->levels.size(); ++i)
        EXPECT_FALSE(play->levels[i].IsLoaded()) << "opening level 1 read " << play->levels[i].path();
}

TEST_F(ShippedSceneTest, TheMapCentresEveryCardAtEveryScreenShape) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.shape);
        Open(s.pixels);
        UIRect* viewport = map->scroll->viewport();
        ASSERT_NE(viewport, nullptr);
        for (int i = 0; i < kLevels; ++i) {
            SCOPED_TRACE("level " + std::to_string(i + 1));
            map->centerScrollRectToItem(i);
            // No frame runs between scrolling and measuring, so the layout is brought up to date
            // by hand; without it the card's position could still be the one from before the
            // scroll.
            for (Canvas* c : Canvas::RootCanvasesInDrawOrder())
                c->UpdateLayout();
            TangramMapLevelButtonController* card = map->levelButtons[static_cast<size_t>(i)].Get();
            ASSERT_NE(card, nullptr);
            // The scale turns the card's own units into screen pixels. With a scale of 0.8 the
            // half width of 115 becomes 92 px, so on a 720 px wide screen the card's centre has to
            // lie between 92 and 628.
            const float scale = card->transform().lossyScale().x;
            EXPECT_NEAR(At(card).x, At(viewport).x, 1.0f) << "the card stands in the middle of the view";
            // The whole card is in view.
            const float halfCard = 115 * scale;
            EXPECT_GE(At(card).x - halfCard, 0);
            EXPECT_LE(At(card).x + halfCard, static_cast<float>(s.pixels.x));
        }
    }
}

TEST_F(ShippedSceneTest, EveryPieceAndNicheStartsOnScreenAtEveryShapeAndTheSmallestStaysBigEnough) {
    settings->SetInt("TangramTutorial", 1);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.shape);
        Open(s.pixels);
        // Starts far above any real length so the first small triangle replaces it. It is reset
        // for each screen and then collects the minimum over all levels, so the 40 px limit holds
        // for every shape separately.
        float smallest = 1e9f;
        for (int i = 0; i < kLevels; ++i) {
            SCOPED_TRACE("level " + std::to_string(i + 1));
            OpenLevel(i);
            Step();
            std::vector<Polygon> shapes;
            for (Tan* t : Pieces())
                shapes.push_back(Outline(*t, t->transform()));
            // A niche is measured with the outline of the piece that belongs in it, so the check
            // covers where the finished picture will lie as well as where the pieces start.
            for (auto [tan, niche] : Pairs())
                shapes.push_back(Outline(*tan, niche->transform()));
            for (const Polygon& p : shapes)
                for (Vec2 v : p) {
                    EXPECT_GE(v.x, 0);
                    EXPECT_LE(v.x, static_cast<float>(s.pixels.x));
                    EXPECT_GE(v.y, 0);
                    EXPECT_LE(v.y, static_cast<float>(s.pixels.y));
                }
            for (Tan* t : Pieces())
                if (t->PieceId() == kSmallTriangle) {
                    Polygon p = Outline(*t, t->transform());
                    // The length of the edge between the first two points does not depend on how
                    // the piece is turned, so pieces lying at different angles can be compared
                    // directly.
                    smallest = std::min(smallest, std::hypot(p[1].x - p[0].x, p[1].y - p[0].y));
                }
            play->OnBackButton();
            Step();
        }
        EXPECT_GE(smallest, 40.0f) << "the smallest triangle's short side, in pixels";
    }
}

TEST_F(ShippedSceneTest, ForgivingDropsSnapOnEveryLevelAndFarOnesNever) {
    settings->SetInt("TangramTutorial", 1);
    Open();
    const float near[] = {-24, -12, 0, 12, 24};
    const float turns[] = {-15, 0, 15};
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        OpenLevel(i);
        Step();
        TangramLevelController* level = Level();
        for (auto [tan, niche] : Pairs()) {
            SCOPED_TRACE(tan->name());
            const Vec3 home = niche->transform().position();
            const float angle = niche->transform().eulerAngles().z;
            // Every look-alike turn of the piece counts, the niche's own and the others.
            const int symmetry = tan->RotationalSymmetry() ? tan->RotationalSymmetry() : 360;
            // A symmetry of 90 gives k from 0 to 3, that is four turns that look alike; a symmetry
            // of 0 was replaced by 360 and leaves just the niche's own turn. Each turn is tried
            // with 5 × 5 offsets and 3 angles, 75 drops in all.
            for (int k = 0; k < 360 / symmetry; ++k)
                for (float dx : near)
                    for (float dy : near)
                        for (float da : turns) {
                            tan->transform().SetPosition(home + Vec3(dx, dy, 0));
                            tan->transform().SetRotation(
                                Quaternion::AngleAxis(angle + static_cast<float>(k * symmetry) + da, Vec3::Forward()));
                            // The level's checks are called directly and no frame runs inside
                            // these loops, so the level cannot snap the piece between two
                            // placements. The offsets form a square: at (24, 24) the piece is
                            // about 34 px from the centre and still has to count.
                            EXPECT_TRUE(level->IsPositionValid(*tan, *niche) && level->IsRotationValid(*tan, *niche))
                                << "off by (" << dx << ", " << dy << ") and " << da << " degrees";
                        }
            // More than 80 px from every niche of its kind, turned right, it never snaps.
            for (int d = 0; d < 16; ++d) {
                // Sixteen directions of 22.5 degrees make a full circle around the niche, at 81
                // px, just past the limit, and at 120 px.
                const float a = static_cast<float>(d) * 22.5f * kDeg2Rad;
                for (float r : {81.0f, 120.0f}) {
                    const Vec3 at = home + Vec3(r * std::cos(a), r * std::sin(a), 0);
                    // A point far from this niche may lie close to another one of the same kind,
                    // where snapping would be right. Such points are skipped.
                    bool farFromAll = true;
                    for (TanNiche* n : Niches())
                        if (n->PieceId() == tan->PieceId())
                            farFromAll = farFromAll && (At(n) - at.XY()).Magnitude() > 80;
                    if (!farFromAll)
                        continue;
                    tan->transform().SetPosition(at);
                    // The turn is made right on purpose, so that distance alone can be the reason
                    // for a refusal.
                    tan->transform().SetRotation(niche->transform().rotation());
                    for (TanNiche* n : Niches()) {
                        if (n->PieceId() == tan->PieceId()) {
                            EXPECT_FALSE(level->IsPositionValid(*tan, *n)) << "at " << r << " px, " << d * 22.5 << " deg";
                        }
                    }
                }
            }
            // The real check, at the far corner of the forgiving box: it snaps.
            tan->transform().SetPosition(home + Vec3(24, -24, 0));
            tan->transform().SetRotation(Quaternion::AngleAxis(angle + 15, Vec3::Forward()));
        }
        // All pieces now wait at the corner of the tolerated range, 24 px off on both axes and 15
        // degrees turned. This one frame lets the level find and snap them by itself.
        Step();
        for (Tan* t : Pieces())
            EXPECT_TRUE(t->IsInPosition()) << t->name();
        play->OnBackButton();
        Step();
    }
}

TEST_F(ShippedSceneTest, APieceDroppedOnANicheOfAnotherKindSlidesAwayWithASoftSound) {
    settings->SetInt("TangramTutorial", 1);
    Open();
    OpenLevel(1);
    Step();
    auto pairs = Pairs();
    // Fixed positions in the pair list tie this test to the second level's order of pieces; the
    // assertion on the square's kind stops the test if that order changes.
    Tan* big = pairs[0].first;       // a large triangle
    TanNiche* square = pairs[5].second; // the square's niche
    ASSERT_EQ(square->PieceId(), 4);
    const Vec2 from = At(big);
    Press(from);
    // Start and target are fixed before the drag, so the pointer travels in six equal steps and
    // ends exactly on the niche's centre. The piece was taken at its own position and therefore
    // has to end there too.
    for (int i = 1; i <= 6; ++i)
        Move(from + (At(square) - from) * (static_cast<float>(i) / 6));
    EXPECT_LT((At(big) - At(square)).Magnitude(), 1.0f);
    EXPECT_EQ(Playing(ClipOf(play->WrongDropAudioClipPLayer)), 0);
    Release(At(square));
    EXPECT_EQ(Playing(ClipOf(play->WrongDropAudioClipPLayer)), 1) << "the soft sound plays as it slides";
    Seconds(0.1);
    // Six frames after the release the piece must have left the niche without having reached the
    // full distance, which proves that it slides and does not jump.
    const float midway = (At(big) - At(square)).Magnitude();
    EXPECT_GT(midway, 1.0f);
    EXPECT_LT(midway, TangramLevelController::kWrongDropSlide);
    Seconds(0.3);
    EXPECT_NEAR((At(big) - At(square)).Magnitude(), TangramLevelController::kWrongDropSlide, 0.5f);
    EXPECT_FALSE(big->IsInPosition());
    EXPECT_FALSE(square->IsFull());

    // Dropped on its own niche it snaps without the sound.
    TanNiche* own = pairs[0].second;
    Press(At(big));
    Move(At(own));
    Release(At(own));
    // Its turn is still off: taps bring it round, then it snaps.
    for (int i = 0; i < 8 && !big->IsInPosition(); ++i) {
        // Eight taps are the limit, so a piece that never fits fails the expectation below instead
        // of looping forever. The pause gives each turn 12 frames before the next tap.
        Tap(At(big));
        Seconds(0.2);
    }
    EXPECT_TRUE(big->IsInPosition());
    // By now the sound of the first drop must have ended as well, since any voice still playing it
    // would be counted here.
    EXPECT_EQ(Playing(ClipOf(play->WrongDropAudioClipPLayer)), 0);
}

TEST_F(ShippedSceneTest, ALockedTutorialPieceAndALockedCardWiggleWithASoftSound) {
    Open();
    // A fresh install: level 1 opens with the tutorial, every piece but the first locked.
    auto* first = map->levelButtons[0].Get();
    first->OnPlayButton();
    Step(2);
    Tan* locked = Pieces()[1];
    ASSERT_FALSE(locked->GetComponent<Selectable>()->enabled());
    const float rest = AngleZ(locked);
    const Vec2 at = At(locked);
    Press(at);
    Wiggle* wiggle = locked->GetComponent<Wiggle>();
    ASSERT_NE(wiggle, nullptr);
    EXPECT_TRUE(wiggle->isPlaying());
    EXPECT_EQ(Playing(ClipOf(play->LockedAudioClipPLayer)), 1);
    Release(at);
    Seconds(0.1);
    // The offset swings to both sides, hence the absolute value. It is sampled at a fixed moment
    // shortly after the press, so a change to the wiggle's timing that puts it near its rest angle
    // just then would fail here.
    EXPECT_GT(std::fabs(wiggle->offset()), 0.5f);
    EXPECT_EQ(At(locked), at) << "it shakes on the spot";
    Seconds(0.4);
    EXPECT_FALSE(wiggle->isPlaying());
    EXPECT_NEAR(AngleZ(locked), rest, 1e-3);
    play->OnBackButton();
    Step(2);

    // Level 2's card is locked: a tap on it wiggles it and opens nothing.
    auto* second = map->levelButtons[1].Get();
    ASSERT_TRUE(second->locked);
    // The tap goes to the card's screen position, so the card has to be scrolled into view first
    // and the frame run before that position is read.
    map->centerScrollRectToItem(1);
    Step();
    Tap(At(second));
    Wiggle* card = second->GetComponent<Wiggle>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isPlaying());
    EXPECT_FALSE(play->sceneObject().activeSelf());
    EXPECT_TRUE(map->sceneObject().activeSelf());
    Seconds(0.5);
    EXPECT_FALSE(card->isPlaying());
    EXPECT_NEAR(AngleZ(second), 0, 1e-3);
    // An unlocked card does not wiggle: it opens its level.
    map->centerScrollRectToItem(0);
    Step();
    Tap(At(first));
    EXPECT_FALSE(first->GetComponent<Wiggle>()->isPlaying());
    EXPECT_TRUE(play->sceneObject().activeSelf());
}

TEST_F(ShippedSceneTest, StarsBurstOverTheFinishedShapeWithTheCompletionSound) {
    settings->SetInt("TangramTutorial", 1);
    Open();
    OpenLevel(2);
    Step();
    Celebration* stars = play->Celebration.Get();
    ASSERT_NE(stars, nullptr);
    Solve();
    Step();
    ASSERT_TRUE(Level()->levelCompleted);
    // The pause before the report is bracketed from both sides: 0.9 s after completion there are
    // no stars yet, and 0.2 s later, at 1.1 s, they have to be flying.
    Seconds(0.9);
    EXPECT_FALSE(stars->isPlaying()) << "not before the level is reported complete, 1 s after the last snap";
    Seconds(0.2);
    EXPECT_TRUE(stars->isPlaying());
    EXPECT_EQ(stars->starCount(), stars->count);
    EXPECT_EQ(Playing(ClipOf(play->TangramAudioClipPLayer)), 1);
    // They fly out from the middle of the finished shape and are drawn above the level.
    EXPECT_GT(stars->transform().GetSiblingIndex(), Level()->transform().GetSiblingIndex());
    // This is 2.8 s after completion, so a burst that starts at 1 s has about 1.8 s to finish and
    // remove its stars.
    Seconds(1.7);
    EXPECT_FALSE(stars->isPlaying());
    EXPECT_EQ(stars->transform().childCount(), 0) << "the stars are gone";
}

TEST_F(ShippedSceneTest, SentShowsAfterAFlickUntilTheReset) {
    Open();
    // Only the signal and the shape of the level are needed here, so it is not opened; the send
    // screen is shown directly with both.
    TangramLevelController* level = play->GetLevel(0);
    send->Show(level->Signal, level->Sprite);
    map->sceneObject().SetActive(false);
    Step();
    if (send->tutorialPopup)
        send->tutorialPopup->SetActive(false);
    Engine::SceneObject* sent = send->sentLabel.Get();
    ASSERT_NE(sent, nullptr);
    EXPECT_FALSE(sent->activeSelf());
    // The event is built by hand with just its delta set and passed straight to the handler, so
    // the flick is judged by that movement and no pointer path is involved.
    PointerEvent flick;
    flick.delta = {0, 80};
    send->swipeSend->OnEndDrag(flick);
    Seconds(0.5);
    EXPECT_TRUE(sent->activeSelf());
    EXPECT_EQ(sent->GetComponent<TextLabel>()->text(), "Sent!");
    EXPECT_EQ(Playing(level->Signal), 1);
    Seconds(2.5);
    EXPECT_FALSE(sent->activeSelf()) << "the reset hides it";
}

TEST_F(ShippedSceneTest, FinishingTheLastLevelShowsTheRewardOnce) {
    // Index 29 unlocks every level. It is stored before Open because the map takes its progress
    // from the settings as it opens.
    settings->SetInt(TangramMapController::kLastUnlockedIndexKey, kLevels - 1);
    settings->SetInt("TangramTutorial", 1);
    Open();
    ASSERT_TRUE(map->rewardPopup);
    EXPECT_FALSE(map->rewardPopup->activeSelf());
    map->levelButtons[kLevels - 1]->OnPlayButton();
    Step();
    Solve();
    // Long enough for the completion to be reported, 1 s after the last snap, and for the popup
    // offering to send the sound to appear.
    Seconds(3.5);
    ASSERT_TRUE(play->sendSoundPopup->activeSelf());
    play->OnNoSendButton();
    Step();
    EXPECT_TRUE(map->rewardPopup->activeSelf()) << "the map shows the reward on its return";
    EXPECT_TRUE(map->rewardCelebration->isPlaying());
    EXPECT_EQ(settings->GetInt(TangramMapController::kRewardShownKey, 0), 1);
    // Closed by hand, so that finding it active later could only mean that the map had shown it
    // again.
    map->rewardPopup->SetActive(false);
    // Never again: not on the next return, not after a restart.
    map->levelButtons[0]->OnPlayButton();
    Step();
    play->OnBackButton();
    Step();
    EXPECT_FALSE(map->rewardPopup->activeSelf());
    // Loads the scene anew over the same settings store, which stands for a restart: just the
    // stored flag can tell the map that the reward was already given.
    Open();
    EXPECT_FALSE(map->rewardPopup->activeSelf());
}

TEST_F(ShippedSceneTest, AButtonOverADroppedPieceTakesThePress) {
    settings->SetInt("TangramTutorial", 1);
    Open();
    OpenLevel(0);
    Step();
    Tan* piece = Pieces()[3]; // a small triangle, near the back button's corner
    // Belongs to the default 1280 × 800 screen. Y counts from the bottom, so this is 70 px from
    // the left edge and 70 px below the top.
    const Vec2 back{70, 730};
    Press(At(piece));
    // The piece's position is read again in each step, so every move covers a share of what is
    // left: a fifth, then two fifths of the rest, and so on. The last share is the whole rest,
    // which brings it onto the button.
    for (int i = 1; i <= 5; ++i)
        Move(At(piece) + (back - At(piece)) * (static_cast<float>(i) / 5));
    Release(back);
    EXPECT_LT((At(piece) - back).Magnitude(), 40.0f) << "it lies over the back button";
    Tap(back);
    EXPECT_FALSE(play->sceneObject().activeSelf()) << "the back button took the press";
    EXPECT_TRUE(map->sceneObject().activeSelf());
}

// Picking a piece puts it on top of the others and gives it the selection icon; the piece picked
// before loses its icon. The next picture is drawn again only there (where the piece covered or
// was covered by others, its icon, the icon that went), not from scratch, and looks as a full
// redraw of the same screen does.
TEST_F(ShippedSceneTest, PickingAPieceRedrawsOnlyWhereItLies) {
    FontRegistry::Shared().LoadSystemFonts();
    settings->SetInt("TangramTutorial", 1);
    Open();
    OpenLevel(2);
    Seconds(1);
    SceneRenderer& renderer = SceneRenderer::Shared();
    // Starts from a known state: the first picture after it is the base that later pictures reuse
    // or redraw in part.
    renderer.Reset();
    renderer.RenderFrame();
    uint64_t reused = 0;
    std::optional<Rect> before; // the place of the piece picked before
    auto inside = [](Rect box, Rect place) {
        return box.xMin() >= place.xMin() && box.yMin() >= place.yMin() && box.xMax() <= place.xMax() &&
               box.yMax() <= place.yMax();
    };
    for (Tan* piece : Pieces()) {
        SCOPED_TRACE(piece->name());
        const Rect s = piece->GetComponent<UIRect>()->GetScreenRect();
        // Screen rectangles count y from the bottom and the renderer's boxes from the top, so y is
        // flipped at the default height of 800. A piece from y 300 to 360 covers rows 440 to 500,
        // and with the 2 px margin the place reaches from 438 to 502.
        const Rect place = Rect::MinMaxRect(std::floor(s.xMin()) - 2, std::floor(800 - s.yMax()) - 2,
                                            std::ceil(s.xMax()) + 2, std::ceil(800 - s.yMin()) + 2);
        // What the last release started has ended.
        for (int i = 0; i < 120 && renderer.stats().reused == reused; ++i) {
            // A picture that could be reused as it was means that nothing on screen moves any
            // more. The wait ends after 120 frames, 2 s on the clock, so an endless animation
            // fails the assertion below.
            Step();
            renderer.RenderFrame();
        }
        ASSERT_GT(renderer.stats().reused, reused) << "the screen comes to rest";
        reused = renderer.stats().reused;
        // Both counters are read just before the press, so the differences afterwards belong to
        // this one pick.
        const uint64_t full = renderer.stats().fullRedraws, partial = renderer.stats().partialRedraws;
        Press(At(piece));
        ASSERT_EQ(piece->transform().GetSiblingIndex() + 1, piece->transform().parent()->childCount());
        const std::vector<uint8_t> picked = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
        const SceneRenderer::Stats stats = renderer.stats();
        EXPECT_EQ(stats.fullRedraws, full);
        EXPECT_EQ(stats.partialRedraws, partial + 1);
        ASSERT_FALSE(stats.damageBoxes.empty());
        for (const Rect& box : stats.damageBoxes)
            EXPECT_TRUE(inside(box, place) || (before && inside(box, *before)))
                << "box " << box.x << ", " << box.y << " " << box.width << " × " << box.height << " outside the piece's "
                << place.x << ", " << place.y << " " << place.width << " × " << place.height;
        // No frame is stepped between the two pictures, so both show the same state and can differ
        // only in how they were drawn.
        renderer.Invalidate();
        const std::vector<uint8_t> fresh = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
        ASSERT_EQ(picked.size(), fresh.size());
        // A box that cuts through a turned piece redraws its part of it with the resampler's
        // rounding for that part: a level or two of a channel at most.
        int largest = 0;
        for (size_t i = 0; i < picked.size(); ++i)
            largest = std::max(largest, std::abs(picked[i] - fresh[i]));
        EXPECT_LE(largest, 2);
        Release(At(piece));
        // The next pick takes the icon away from this piece, so its place is then a permitted area
        // too. For the first piece there is none, and every box has to lie within its own place.
        before = place;
    }
}

TEST_F(ShippedSceneTest, TheThemePlaysLoopedOnItsChannelSofterOnTheSendScreen) {
    Open();
    AudioPlayer* theme = Theme();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->priority(), static_cast<int>(SoundEffectsManager::Priority::mainTheme));
    EXPECT_NEAR(theme->volume(), 0.3f, 1e-6);
    map->levelButtons[0]->OnPlayButton();
    Step();
    // Comparing the voice itself, not just its clip, shows that opening a level neither stops the
    // music nor starts it again.
    EXPECT_EQ(Theme(), theme) << "the same voice plays on";
    play->OnBackButton();
    Step();
    TangramLevelController* level = play->GetLevel(0);
    send->Show(level->Signal, level->Sprite);
    map->sceneObject().SetActive(false);
    Step();
    EXPECT_EQ(Theme(), theme);
    // The same voice changes its volume, from 0.3 to 0.1, and has to return to 0.3 once the send
    // screen is left.
    EXPECT_NEAR(theme->volume(), 0.1f, 1e-6) << "it steps back for the signal";
    send->OnBackButton();
    Step();
    EXPECT_NEAR(theme->volume(), 0.3f, 1e-6);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
}

} // namespace
