// The level's per-frame check, the snap and the completion steps, on levels written as scene data
// and opened by a play screen built in code.

#include "tests/tangram/tangram_fixture.h"

#include "app/sprite_animation.h"
#include "engine/core/resources.h"
#include "engine/gestures/selectable.h"
#include "engine/ui/aspect_fitter.h"
#include "engine/ui/ui_image.h"
#include "tangram/float_extensions.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_controller.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tweens/tween_alpha.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

using namespace TangramTesting;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Runs whole levels frame by frame and checks what a player would see: which piece snaps to which
// niche, how it glides there, and what follows the last snap. A test describes its levels with
// MakeLevel, hands them to MakePlayScreen, opens one by index with GoToLevel and then advances
// time with Step. The check for snaps runs during a step, so expectations about a snap come after
// at least one. Level(), PieceOf and NicheOf look at the level that is currently open, so pointers
// taken from them belong to that opening. The last test drives TangramController without a play
// screen.
constexpr int kSquare = 4;

float LocalZ(const Engine::Component* c) {
    return c->transform().localEulerAngles().z;
}

TEST_F(TangramTest, TheFirstFreeNicheWinsAndAPieceSnappedEarlierInThePassIsSkipped) {
    // Both pieces lie within reach of both niches; list order decides.
    MakePlayScreen({MakeLevel("Twins", {{"A", 1, 360, {0, 0}}, {"B", 1, 360, {3, 0}}},
                              {{"N1", 1, {2, 0}}, {"N2", 1, {-2, 0}}})});
    // B lies 1 from N1 and A lies 2 from it, so choosing the nearest pair would give N1 to B. A
    // comes first in the list and takes it, which leaves B the niche 5 away.
    play->GoToLevel(0);
    Step();
    Tan* a = PieceOf("A");
    Tan* b = PieceOf("B");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsInPosition());
    EXPECT_TRUE(b->IsInPosition());
    // A took N1, the first niche; B found N1 full and took N2.
    EXPECT_EQ(a->PositionTween()->to, Vec3(2, 0, 0));
    EXPECT_EQ(b->PositionTween()->to, Vec3(-2, 0, 0));
    // Both snaps fall in the same pass, so one step is enough to finish the level.
    EXPECT_TRUE(Level()->levelCompleted);
}

TEST_F(TangramTest, OnlyAPieceOfTheNichesKindSnaps) {
    // Each piece lies exactly on the other kind's niche with the right turn, so the kind is the
    // one thing that can hold it back.
    MakePlayScreen({MakeLevel("Kinds", {{"Square", kSquare, 90, {0, 0}}, {"Big", 1, 360, {100, 0}}},
                              {{"ForBig", 1, {0, 0}}, {"ForSquare", kSquare, {100, 0}}})});
    play->GoToLevel(0);
    Step(3);
    EXPECT_FALSE(PieceOf("Square")->IsInPosition());
    EXPECT_FALSE(PieceOf("Big")->IsInPosition());
    // A snap takes the piece out of this list, so a count of 2 shows that neither was taken.
    EXPECT_EQ(Level()->tans.size(), 2u);
}

TEST_F(TangramTest, UnequalCountsWarnEveryFrameAndSnapNothing) {
    MakePlayScreen(
        {MakeLevel("Uneven", {{"A", 1, 360, {0, 0}}, {"B", 1, 360, {50, 0}}}, {{"N", 1, {0, 0}}})});
    play->GoToLevel(0);
    // A lies exactly on N and would snap if the counts agreed. The warning comes once in each of
    // the three frames, because the comparison of counts is repeated on every check.
    Step(3);
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Warning,
                                           "[TangramController] Tans and Niches are not the same number!"),
              3);
    EXPECT_FALSE(PieceOf("A")->IsInPosition());
    EXPECT_FALSE(Level()->levelCompleted);
}

TEST_F(TangramTest, ToleranceCasesOfPositionAndTurn) {
    struct Case {
        // The limit of 10 is strict on each axis and on the turn, so 9.9 snaps and 10 does not.
        // With a symmetry of 180, a niche at 3 also accepts 3 + 180 = 183, and with 90 a niche at
        // 0 accepts 270, which is 2 from 268.
        const char* what;
        int symmetry;
        Vec2 offset;
        float pieceAngle, nicheAngle;
        bool snaps;
    } cases[] = {
        {"offset (9.9, -9.9) snaps", 360, {9.9f, -9.9f}, 0, 0, true},
        {"offset exactly (10, 0) does not", 360, {10, 0}, 0, 0, false},
        {"359 over a niche at 1 snaps", 360, {0, 0}, 359, 1, true},
        {"a square turned 268 over a niche at 0 snaps", 90, {0, 0}, 268, 0, true},
        {"a triangle turned 268 over a niche at 0 does not", 360, {0, 0}, 268, 0, false},
        {"a triangle with symmetry 0 counts as 360: turned 2 over a niche at 0 snaps", 0, {0, 0}, 2, 0, true},
        {"a parallelogram turned half a turn snaps", 180, {0, 0}, 183, 3, true},
        {"turned 10 off does not", 360, {0, 0}, 10, 0, false},
    };
    std::vector<std::shared_ptr<Engine::Template>> levels;
    // One level per case, in table order, so the case's index is also the index passed to
    // GoToLevel below.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        levels.push_back(MakeLevel("Case" + std::to_string(i), {{"P", 1, c.symmetry, c.offset, c.pieceAngle}},
                                   {{"N", 1, {0, 0}, c.nicheAngle}}));
    }
    MakePlayScreen(levels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        play->GoToLevel(static_cast<int32_t>(i));
        Step(2);
        EXPECT_EQ(PieceOf("P")->IsInPosition(), cases[i].snaps);
        // Leaving drops the opened clone, so the next case starts from its own level with nothing
        // carried over.
        play->OnBackButton();
        Step();
    }
}

TEST_F(TangramTest, TheSnapLocksThePieceAndGlidesAndTurnsItIntoTheNiche) {
    // Other and Far lie 600 apart and never meet. They keep the level unfinished, so that only the
    // snap of the square is seen here and not the completion that would follow the last piece.
    MakePlayScreen({MakeLevel("Square", {{"Square", kSquare, 90, {5, 3}, 268}, {"Other", 1, 360, {300, 0}}},
                              {{"Slot", kSquare, {0, 0}, 0}, {"Far", 1, {-300, 0}}})});
    play->GoToLevel(0);
    std::vector<TanNiche*> filled;
    // The listener has to go on after GoToLevel, since it belongs to the opened clone, and before
    // the step in which the snap happens.
    Level()->nicheFilled.AddListener([&](TanNiche* n) { filled.push_back(n); });
    Step();
    Tan* square = PieceOf("Square");
    TanNiche* slot = NicheOf("Slot");
    ASSERT_TRUE(square && slot);

    EXPECT_TRUE(square->IsInPosition());
    // Both switches matter: with the Selectable off and the image no longer a raycast target, a
    // placed piece cannot be picked up again.
    EXPECT_FALSE(square->GetComponent<Engine::Selectable>()->enabled());
    EXPECT_FALSE(square->GetComponent<Engine::UIImage>()->raycastTarget());
    EXPECT_TRUE(slot->IsFull());
    EXPECT_TRUE(slot->image->sceneObject().activeSelf());
    EXPECT_EQ(filled, std::vector<TanNiche*>{slot});
    // The piece and its niche leave their lists together, which keeps the two counts equal for the
    // next frame's check.
    EXPECT_EQ(Level()->tans.size(), 1u);
    EXPECT_EQ(Level()->niches.size(), 1u);

    auto* move = square->PositionTween();
    auto* turn = square->RotationTween();
    // The glide starts where the piece was dropped, not at the niche, so there is no jump at the
    // moment of the snap.
    EXPECT_EQ(move->from, Vec3(5, 3, 0));
    EXPECT_EQ(move->to, Vec3(0, 0, 0));
    EXPECT_NEAR(turn->from.z, 268, 1e-3);
    EXPECT_NEAR(turn->to.z, 270, 1e-3); // the nearest look-alike turn, not the niche's 0
    EXPECT_TRUE(move->enabled());
    EXPECT_TRUE(turn->enabled());
    EXPECT_TRUE(square->AlphaTween()->enabled());

    EXPECT_TRUE(bubble->enabled());
    // The bubble goes where the piece is once its glide has taken its first step.
    EXPECT_EQ(bubble->transform().position(), square->transform().position());
    EXPECT_NEAR(bubble->transform().position().x, 5, 0.5f);

    // Long enough for the glide and the turn to finish. The piece ends exactly on the niche and
    // fully opaque again, while the bubble has not travelled with it.
    Step(Frames(0.3));
    EXPECT_NE(bubble->transform().position(), square->transform().position());
    EXPECT_EQ(square->transform().localPosition, Vec3(0, 0, 0));
    EXPECT_NEAR(LocalZ(square), 270, 1e-3);
    EXPECT_NEAR(square->GetComponent<Engine::UIImage>()->color().a, 1, 1e-6);
    EXPECT_FALSE(Level()->levelCompleted);
}

TEST_F(TangramTest, ASnappingPieceTurnsTheShortWay) {
    struct Case {
        // The end is the number the tween runs to and may lie outside 0..360: from 2 to 358 it is
        // 2 - 4 = -2, and half-way is 0.
        float piece, niche, end, halfway;
    } cases[] = {{358, 0, 360, 359}, {2, 358, -2, 0}};
    std::vector<std::shared_ptr<Engine::Template>> levels;
    for (size_t i = 0; i < std::size(cases); ++i)
        levels.push_back(MakeLevel("Turn" + std::to_string(i), {{"P", 1, 360, {0, 0}, cases[i].piece}},
                                   {{"N", 1, {0, 0}, cases[i].niche}}));
    MakePlayScreen(levels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].piece) + " -> " + std::to_string(cases[i].niche));
        play->GoToLevel(static_cast<int32_t>(i));
        Step();
        Tan* p = PieceOf("P");
        EXPECT_NEAR(p->RotationTween()->to.z, cases[i].end, 1e-3);
        // Half-way the piece is near the two angles, never half a turn away from them.
        Step(Frames(0.125) - 1);
        // A turn the long way from 358 to 0 would be near 179 at this point. Comparing by angle
        // difference matters because a reading of 359.9 and one of 0.1 are almost the same turn.
        EXPECT_LT(std::fabs(Orvale::Utilities::ShortestAngleDelta(LocalZ(p), cases[i].halfway)), 1.5f);
        Step(Frames(0.25));
        EXPECT_NEAR(Orvale::Utilities::ShortestAngleDelta(LocalZ(p), cases[i].niche), 0, 1e-3);
        play->OnBackButton();
        Step();
    }
}

// A one-piece level whose piece lies on its niche: it snaps in the first frame after opening.
class CompletionTest : public TangramTest {
public:
    // Builds a new play screen, map and popup on each call, so a test that calls it more than once
    // must destroy the earlier ones first.
    void Open() {
        MakePlayScreen({MakeLevel("One", {{"P", 1, 360, {0, 0}}}, {{"N", 1, {0, 0}}})});
        play->GoToLevel(0);
        Step(); // the snap
        // A failed ASSERT returns from Open only; the test that called it carries on.
        ASSERT_TRUE(Level()->levelCompleted);
    }
};

TEST_F(CompletionTest, TheFadeStartsOneSecondAfterTheLastSnapAndThePopupThreeSeconds) {
    Open();
    Tan* piece = PieceOf("P");
    Tweens::TweenAlpha* fade = piece->AlphaTween();
    auto* outline = Level()->endLineTweenAlpha.Get();
    ASSERT_NE(outline, nullptr);
    // The snap's own alpha tween is used again for the fade, so it has to be given a new style,
    // start and end when the fade begins, as checked below.
    ASSERT_EQ(Level()->endTweenAlphas.size(), 1u);
    EXPECT_EQ(Level()->endTweenAlphas[0].Get(), fade);

    // Stops two frames short of one second to show that nothing has happened yet; the next two
    // frames cross the mark.
    Step(Frames(1.0) - 2);
    EXPECT_TRUE(map->completed.empty());
    EXPECT_FALSE(outline->enabled());
    Step(2);
    // The map is told of the finished level when the fade starts, not when the popup opens two
    // seconds later.
    EXPECT_EQ(map->completed, std::vector<int>{0});
    EXPECT_EQ(fade->style, Tweens::Tween::Style::Once);
    EXPECT_EQ(fade->from, 1);
    EXPECT_EQ(fade->to, 0);
    EXPECT_TRUE(fade->enabled());
    EXPECT_TRUE(outline->enabled());
    EXPECT_EQ(outline->to, 1); // the outline keeps the settings scene data gave it
    EXPECT_FALSE(popup->activeSelf());

    // Counted from the snap, this is again two frames short, now of three seconds. The fade is
    // already over while the popup is still closed.
    Step(Frames(2.0) - 2);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_NEAR(piece->GetComponent<Engine::UIImage>()->color().a, 0, 1e-6);
    Step(2);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(map->completed, std::vector<int>{0}); // reported once
}

TEST_F(CompletionTest, LeavingInsideTheWindowsCancelsWhatIsStillToCome) {
    struct Case {
        double leaveAfter;
        // Half a second is before the fade starts, so the level is not recorded. Two seconds is
        // after it, so the record stays and only the popup is cancelled.
        bool recorded;
    } cases[] = {{0.5, false}, {2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaveAfter);
        Open();
        Step(Frames(c.leaveAfter));
        PressKey(Engine::KeyCode::Escape);
        EXPECT_FALSE(play->sceneObject().activeSelf());
        EXPECT_TRUE(map->sceneObject().activeSelf());
        EXPECT_FALSE(play->activeLevel);
        // Runs well past both the one-second and the three-second mark, so a step that was left
        // pending would show up here.
        Step(Frames(4.0));
        EXPECT_EQ(map->completed.size(), c.recorded ? 1u : 0u);
        EXPECT_FALSE(popup->activeSelf());
        EXPECT_EQ(play->transform().Find("Level"), nullptr);
        // The next case calls Open again, which builds fresh objects; without this the old screens
        // would remain beside the new ones.
        Engine::Destroy(&map->sceneObject());
        Engine::Destroy(&play->sceneObject());
        Engine::Destroy(popup);
        Step();
    }
}

TEST_F(CompletionTest, TheBackKeyWhileThePopupIsOpenDeclines) {
    Open();
    Step(Frames(3.0) + 1);
    ASSERT_TRUE(popup->activeSelf());
    // One press closes both the popup and the play screen and opens the map. The index of the
    // level is kept although the level itself is gone.
    PressKey(Engine::KeyCode::Escape);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(play->sceneObject().activeSelf());
    EXPECT_TRUE(map->sceneObject().activeSelf());
    EXPECT_FALSE(play->activeLevel);
    EXPECT_EQ(play->activeLevelIndex, 0);
}

TEST_F(TangramTest, TheBackKeyWhilePlayingDropsThePiecesPlacedSoFar) {
    MakePlayScreen({MakeLevel("Two", {{"A", 1, 360, {0, 0}}, {"B", 1, 360, {200, 0}}},
                              {{"N1", 1, {0, 0}}, {"N2", 1, {-200, 0}}})});
    // Hidden first, so that finding it active later proves that the back key opened it.
    map->sceneObject().SetActive(false);
    play->GoToLevel(0);
    Step();
    EXPECT_TRUE(PieceOf("A")->IsInPosition());
    PressKey(Engine::KeyCode::Escape);
    EXPECT_TRUE(map->sceneObject().activeSelf());
    EXPECT_FALSE(play->sceneObject().activeSelf());
    // Opened again, it is a fresh clone with every piece loose.
    play->GoToLevel(0);
    // Checked before any step on purpose: A starts right on N1, so the next frame's check would
    // snap it again.
    EXPECT_FALSE(PieceOf("A")->IsInPosition());
    EXPECT_EQ(Level()->tans.size(), 2u);
}

TEST_F(TangramTest, AnIndexOutsideTheLevelsIsReportedAndOpensNothing) {
    MakePlayScreen({MakeLevel("Only", {{"P", 1, 360, {0, 0}}}, {{"N", 1, {0, 0}}})});
    // The first index past the end, one far past it and a negative one, for a list that holds a
    // single level.
    for (int index : {1, 7, -1}) {
        SCOPED_TRACE(index);
        // Clears the messages of the previous index, so the count of 2 below is one from GoToLevel
        // and one from GetLevel for this index alone.
        Engine::Log::ClearCapture();
        play->GoToLevel(index);
        EXPECT_EQ(play->GetLevel(index), nullptr);
        EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error,
                                               "[TangramPlayController] No level " + std::to_string(index)),
                  2);
        EXPECT_FALSE(play->sceneObject().activeSelf());
        EXPECT_FALSE(play->activeLevel);
    }
    EXPECT_NE(play->GetLevel(0), nullptr);
    // The template's own controller, not a clone.
    EXPECT_EQ(&play->GetLevel(0)->sceneObject(), &play->levels[0]->root());
}

TEST_F(TangramTest, TheSelectedPieceDrawsOnTopAndCarriesTheIconUntilItIsLetGo) {
    MakePlayScreen({MakeLevel("Pick", {{"A", 1, 360, {0, 0}}, {"B", 1, 360, {200, 0}}},
                              {{"N1", 1, {-200, 0}}, {"N2", 1, {-400, 0}}})});
    play->GoToLevel(0);
    Step();
    Tan* a = PieceOf("A");
    Tan* b = PieceOf("B");
    a->GetComponent<Engine::Selectable>()->Select();
    // A was the first of two siblings; moving it to the last place, index 1, draws it over B.
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    Engine::SceneObject* icon = Level()->lastDragAndRotateIcon.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->transform.parent(), &a->transform());
    EXPECT_EQ(icon->transform.localScale, Vec3(1, 1, 1));
    EXPECT_TRUE(icon->GetComponent<Engine::AspectFitter>()->enabled());

    // Selecting B deselects A without a separate call, so the icon must leave A and appear on B.
    b->GetComponent<Engine::Selectable>()->Select();
    Step();
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(a->transform().childCount(), 0); // A's icon went with its deselection
    ASSERT_TRUE(Level()->lastDragAndRotateIcon);
    EXPECT_EQ(Level()->lastDragAndRotateIcon->transform.parent(), &b->transform());
    b->GetComponent<Engine::Selectable>()->Deselect();
    Step();
    EXPECT_EQ(b->transform().childCount(), 0);
    // The reference reads as empty once the icon is destroyed, so nothing keeps pointing at the
    // old one.
    EXPECT_FALSE(Level()->lastDragAndRotateIcon);
}

TEST_F(TangramTest, ALevelWithoutAPlayScreenReportsItOnceAndNeverSnaps) {
    auto level = MakeLevel("Alone", {{"P", 1, 360, {0, 0}}}, {{"N", 1, {0, 0}}});
    Engine::SceneObject* clone = Engine::Instantiate(level->root());
    auto* controller = clone->GetComponent<TangramLevelController>();
    // No play screen opens this clone, so the test switches the controller on itself.
    controller->SetEnabled(true);
    // The piece lies on its niche and would snap. The error appears once over three frames, unlike
    // the warning about unequal counts, which repeats.
    Step(3);
    EXPECT_FALSE(controller->levelCompleted);
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error,
                                           "[TangramController] The level has no play screen"),
              1);
}

TEST_F(TangramTest, AnEmptyLevelCompletesInItsFirstFrame) {
    MakePlayScreen({MakeLevel("Empty", {}, {})});
    play->GoToLevel(0);
    // Zero pieces and zero niches count as equal and nothing is left to place, so the level is
    // complete, and the map hears of it a second later as usual.
    Step();
    EXPECT_TRUE(Level()->levelCompleted);
    Step(Frames(1.0) + 1);
    EXPECT_EQ(map->completed, std::vector<int>{0});
}

// The stand-alone checker: scene data gives it the lists; a snap only locks and fills.
TEST_F(TangramTest, TheStandAloneCheckerLocksWithItsOwnTolerancesAndCompletesAtOnce) {
    // These pieces have no image and no tweens, only what the plain checker needs in order to lock
    // them.
    auto makePiece = [](const char* name, Vec2 at) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform.localPosition = Vec3(at);
        o->AddComponent<Engine::Selectable>();
        auto* t = o->AddComponent<Tan>();
        t->pieceId = 1;
        return t;
    };
    auto makeNiche = [](const char* name, Vec2 at) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform.localPosition = Vec3(at);
        auto* n = o->AddComponent<TanNiche>();
        n->pieceId = 1;
        return n;
    };
    // The reach here is 5 per axis, not 10, and strict: Near is 4.9 from N1 and snaps, while Off
    // is exactly 5 from N2 and does not.
    Tan* near = makePiece("Near", {4.9f, 0});
    Tan* off = makePiece("Off", {105, 0});
    TanNiche* n1 = makeNiche("N1", {0, 0});
    TanNiche* n2 = makeNiche("N2", {100, 0});
    auto* checker = Engine::SceneObject::Create("Checker")->AddComponent<TangramController>();
    checker->tans = {near, off};
    checker->niches = {n1, n2};
    Step();
    EXPECT_TRUE(near->IsInPosition());
    EXPECT_TRUE(n1->IsFull());
    EXPECT_FALSE(off->IsInPosition());                            // 5 is not within 5
    EXPECT_EQ(near->transform().localPosition, Vec3(4.9f, 0, 0)); // no glide
    EXPECT_FALSE(checker->levelCompleted);
    // Now 2 and 1 away from N2, inside the reach on both axes, so the second snap completes the
    // checker in the same step.
    off->transform().localPosition = {102, 1, 0};
    Step();
    EXPECT_TRUE(checker->levelCompleted);
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Info, "YOU COMPLETELY COMPLETED THIS EXTREMELY"),
              1);
    // This leaves one piece more than there are niches, which would log the warning if the checker
    // were still comparing counts.
    checker->tans.push_back(near); // a completed checker checks nothing more
    Step();
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Warning, "not the same number"), 0);
}

} // namespace
