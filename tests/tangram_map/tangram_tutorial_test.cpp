// The hand tutorial on a level built in code: its hints on the simulated clock, the other pieces
// locked while it runs, its end when a niche fills, and the stored flag across openings.

#include "tests/tangram_map/map_fixture.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/gestures/selectable.h"
#include "engine/settings/settings_store.h"
#include "tangram/map/tangram_tutorial.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tweens/tween_position.h"

#include <string>

using namespace TangramMapTesting;
using Engine::Vec3;

namespace {

constexpr const char* kHandController = R"({
  "defaultState": "Rest",
  "triggers": ["Select", "Rotate", "Idle", "Move"],
  "states": [{"name": "Rest"}, {"name": "Tap"}, {"name": "Twist"}, {"name": "Drag"}],
  "transitions": [
    {"from": "*", "to": "Tap", "trigger": "Select"},
    {"from": "*", "to": "Twist", "trigger": "Rotate"},
    {"from": "*", "to": "Rest", "trigger": "Idle"},
    {"from": "*", "to": "Drag", "trigger": "Move"}
  ]
})";

const Vec3 kNicheAt{0, 0, 0};

class TutorialTest : public MapTest {
public:
    TutorialTest() {
        auto parsed = Engine::AnimatorController::TryParse(kHandController, "Hand");
        EXPECT_TRUE(parsed) << parsed.error;
        handController = parsed.controller;
        Engine::SceneObject* playObject = Engine::SceneObject::Create("Play");
        play = playObject->AddComponent<TangramPlayController>();
        playObject->SetActive(false);
    }

    /// Opens a level: the tutorial piece "A" (id 1) at `pieceAt` turned `pieceAngle`, its niche at
    /// the origin, and two other pieces; built under an inactive holder, then shown at once.
    void Open(Vec3 pieceAt = {300, 0, 0}, float pieceAngle = 90) {
        holder = Engine::SceneObject::Create("Holder");
        holder->SetActive(false);
        Engine::SceneObject* levelObject = Child(holder, "Level");
        level = levelObject->AddComponent<TangramLevelController>();
        level->playController = play;
        Engine::SceneObject* niches = Child(levelObject, "Niches");
        Engine::SceneObject* tans = Child(levelObject, "Tans");
        level->nichesObject = niches;
        level->tansObject = tans;
        level->piecesObject = tans;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            Engine::SceneObject* n = Child(niches, std::string("N") + names[i]);
            n->transform.localPosition = i == 0 ? kNicheAt : Vec3{0, 500.0f * i, 0};
            n->AddComponent<TanNiche>()->pieceId = i + 1;
            Engine::SceneObject* p = Child(tans, names[i]);
            p->transform.localPosition = i == 0 ? pieceAt : Vec3{800, 500.0f * i, 0};
            if (i == 0)
                p->transform.SetLocalEulerAngles({0, 0, pieceAngle});
            auto* t = p->AddComponent<Tan>();
            t->pieceId = i + 1;
            t->rotationalSymmetry = 360;
            selectables.push_back(p->AddComponent<Engine::Selectable>());
            if (i == 0)
                piece = t;
        }
        niche = niches->transform.GetChild(0)->sceneObject().GetComponent<TanNiche>();

        root = Child(levelObject, "Tutorial");
        Engine::SceneObject* handObject = Child(root, "Hand");
        hand = handObject->AddComponent<Tweens::TweenPosition>();
        hand->SetEnabled(false);
        animator = handObject->AddComponent<Engine::Animator>();
        animator->SetController(handController);
        root->SetActive(false);

        tutorial = Child(levelObject, "TutorialController")->AddComponent<TangramTutorial>();
        tutorial->level = level;
        tutorial->tutorialRoot = root;
        tutorial->animator = animator;
        tutorial->tween = hand;
        tutorial->selectable = selectables[0];
        tutorial->tan = piece;
        tutorial->niche = niche;
        tutorial->otherSelectables = {selectables[1], selectables[2]};
        holder->SetActive(true);
    }

    /// Leaves the level as the back key does: its clone is destroyed.
    void Leave() {
        Engine::Destroy(holder);
        Step();
        selectables.clear();
    }

    static Engine::SceneObject* Child(Engine::SceneObject* parent, const std::string& name) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform.SetParent(&parent->transform, false);
        return o;
    }

    Vec3 HandAt() const { return hand->transform().localPosition; }
    /// Counts the frames, over `seconds`, in which the tutorial sent `trigger`.
    int CountTriggers(const char* trigger, double seconds) {
        int sent = 0;
        for (int i = 0; i < Frames(seconds); ++i) {
            Step();
            sent += animator->IsTriggerSet(trigger) ? 1 : 0;
        }
        return sent;
    }

    std::shared_ptr<Engine::AnimatorController> handController;
    TangramPlayController* play = nullptr;
    Engine::SceneObject* holder = nullptr;
    Engine::SceneObject* root = nullptr;
    TangramLevelController* level = nullptr;
    TangramTutorial* tutorial = nullptr;
    Tan* piece = nullptr;
    TanNiche* niche = nullptr;
    Tweens::TweenPosition* hand = nullptr;
    Engine::Animator* animator = nullptr;
    std::vector<Engine::Selectable*> selectables;
};

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 0.5f) << what;
    EXPECT_NEAR(a.y, b.y, 0.5f) << what;
}

TEST_F(TutorialTest, AFreshInstallShowsTheHandOnThePieceWithTheOthersLocked) {
    Open();
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FALSE(tutorial->completed);
    EXPECT_TRUE(selectables[0]->enabled());
    EXPECT_FALSE(selectables[1]->enabled());
    EXPECT_FALSE(selectables[2]->enabled());
    Step(Frames(0.5) + 2);
    ExpectNear(HandAt(), piece->transform().localPosition, "the hand is on the piece");
    EXPECT_EQ(animator->currentState(), "Tap");
    Step(Frames(3));
    EXPECT_EQ(animator->currentState(), "Tap") << "the hand taps until the piece is picked up";
}

TEST_F(TutorialTest, ASelectedPieceTurnedWronglyGetsTheTwistHintEveryTwoAndAHalfSeconds) {
    Open();
    Step(Frames(0.6));
    selectables[0]->Select();
    // Picked up on the next frame; the hint then comes after the hand's half-second move, and again
    // 2.5 seconds after each one: at 0.5, 3.0 and 5.5 seconds.
    EXPECT_EQ(CountTriggers("Rotate", 6.0), 3);
    EXPECT_EQ(animator->currentState(), "Twist");
    EXPECT_TRUE(root->activeSelf());
}

TEST_F(TutorialTest, TurnedRightTheHandDragsToTheNicheAfterItsDelayAndComesBack) {
    Open({300, 0, 0}, 0);
    Step(Frames(0.6)); // the hand has reached the piece
    selectables[0]->Select();
    Step(2); // picked up; turned right but out of place, the hand lies on the piece: "Move"
    EXPECT_EQ(animator->currentState(), "Drag");
    Step(Frames(0.9));
    ExpectNear(HandAt(), {300, 0, 0}, "the drag starts after its 1-second delay");
    Step(Frames(1.2));
    ExpectNear(HandAt(), kNicheAt, "the hand has reached the niche");
    // After the 2-second pause the hand lies 300 units from the piece: back to rest, then to the piece.
    int idle = CountTriggers("Idle", 1.2);
    EXPECT_EQ(idle, 1);
    Step(Frames(0.5));
    ExpectNear(HandAt(), {300, 0, 0}, "back on the piece");
}

TEST_F(TutorialTest, FillingANicheEndsTheTutorialForGood) {
    Open();
    Step(Frames(1));
    EXPECT_EQ(settings->GetInt(TangramTutorial::kStoredKey, 0), 0);
    // The child drops the piece on its niche, turned right: the level snaps it.
    piece->transform().localPosition = {2, -3, 0};
    piece->transform().SetLocalEulerAngles({0, 0, 4});
    Step(2);
    ASSERT_TRUE(niche->IsFull());
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(selectables[1]->enabled());
    EXPECT_TRUE(selectables[2]->enabled());
    EXPECT_TRUE(tutorial->completed);
    EXPECT_EQ(settings->GetInt(TangramTutorial::kStoredKey, 0), 1);
    Leave();

    // Later openings start without the tutorial, every piece free.
    for (int opening = 0; opening < 2; ++opening) {
        Open();
        Step(Frames(1));
        EXPECT_FALSE(root->activeSelf()) << "opening " << opening;
        EXPECT_TRUE(tutorial->completed);
        for (Engine::Selectable* s : selectables)
            EXPECT_TRUE(s->enabled());
        Leave();
    }
}

TEST_F(TutorialTest, LeavingBeforeANicheFillsShowsTheTutorialAgain) {
    struct Case {
        const char* stored;
        int value; // −1: absent
    } cases[] = {{"absent", -1}, {"0", 0}, {"a value other than 1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings->DeleteAll();
        if (c.value >= 0)
            settings->SetInt(TangramTutorial::kStoredKey, c.value);
        for (int opening = 0; opening < 2; ++opening) {
            Open();
            EXPECT_TRUE(root->activeSelf()) << "opening " << opening;
            EXPECT_FALSE(selectables[1]->enabled());
            Step(Frames(0.7));
            EXPECT_EQ(animator->currentState(), "Tap");
            Leave();
        }
        EXPECT_EQ(settings->GetInt(TangramTutorial::kStoredKey, -1), c.value);
    }
}

TEST_F(TutorialTest, ATutorialWithoutItsPieceLogsAndLeavesTheLevelPlayable) {
    Open();
    Leave();
    Engine::Log::ClearCapture();
    // Opened again with the piece reference missing: an error, no hints, no crash, and the niche
    // still ends the tutorial.
    holder = nullptr;
    Open();
    tutorial->StopTutorial();
    settings->DeleteAll();
    tutorial->tan = nullptr;
    tutorial->StartTutorial();
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "[TangramTutorial]"), 1);
    Step(Frames(2));
    piece->transform().localPosition = {0, 0, 0};
    piece->transform().SetLocalEulerAngles({0, 0, 0});
    Step(2);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(settings->GetInt(TangramTutorial::kStoredKey, 0), 1);
}

} // namespace
