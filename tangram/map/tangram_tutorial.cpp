/*
 * Runs a looping hint that picks its next gesture from the state of the tutorial piece, not from a
 * fixed script. Enabling the component reads the stored flag and, unless it is 1, shows the hand,
 * disables the other pieces, listens to the level's nicheFilled event and starts TutorialRoutine.
 * Each pass of that routine uses the level's own checks to see whether the piece is turned and
 * placed right, then moves the hand and fires an animator trigger. The event leads to
 * StopTutorial, which undoes the setup and stores the flag.
 */
#include "tangram/map/tangram_tutorial.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/gestures/selectable.h"
#include "engine/settings/settings_store.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_level_controller.h"
#include "tweens/tween_position.h"

#include <string>

ORVALE_REGISTER_TYPE(TangramTutorial, "TangramTutorial") {
    type.Field("level", &TangramTutorial::level)
        .Field("tutorialRoot", &TangramTutorial::tutorialRoot)
        .Field("animator", &TangramTutorial::animator)
        .Field("tween", &TangramTutorial::tween)
        .Field("selectable", &TangramTutorial::selectable)
        .Field("tan", &TangramTutorial::tan)
        .Field("niche", &TangramTutorial::niche)
        .Field("otherSelectables", &TangramTutorial::otherSelectables)
        .Operation("StartTutorial", &TangramTutorial::StartTutorial)
        .Operation("StopTutorial", &TangramTutorial::StopTutorial);
}

namespace {
constexpr const char* kTag = "[TangramTutorial] ";
constexpr float kNearHand = 100;
} // namespace

void TangramTutorial::OnEnabled() {
    const int stored = Engine::SettingsStore::Current().GetInt(kStoredKey, 0);
    completed = stored == 1;
    if (!completed)
        StartTutorial();
}

void TangramTutorial::OnDestroyed() {
    Unsubscribe();
}

void TangramTutorial::StartTutorial() {
    if (Engine::SceneObject* root = tutorialRoot.Get())
        root->SetActive(true);
    for (const auto& other : otherSelectables)
        if (Engine::Selectable* piece = other.Get())
            piece->SetEnabled(false);
    // Enabling again can start the tutorial a second time; dropping the old listener first keeps
    // it to one.
    Unsubscribe();
    if (TangramLevelController* owner = level.Get()) {
        m_nicheListener = owner->nicheFilled.AddListener([this](TanNiche* filled) { OnNicheFilled(filled); });
        m_subscribed = owner;
    } else {
        Engine::Log::Error(std::string(kTag) + "No level: the tutorial cannot see the niche fill",
                           &sceneObject());
    }
    StartRoutine(TutorialRoutine(), "TutorialRoutine");
}

void TangramTutorial::Unsubscribe() {
    // The listener is removed from the level it was added to, which m_subscribed remembers, even
    // if the level field has since changed.
    if (TangramLevelController* owner = m_subscribed.Get())
        owner->nicheFilled.RemoveListener(m_nicheListener);
    m_subscribed = nullptr;
    m_nicheListener = 0;
}

void TangramTutorial::OnNicheFilled(TanNiche* /*filled*/) {
    StopTutorial();
}

void TangramTutorial::StopTutorial() {
    Unsubscribe();
    if (Engine::SceneObject* root = tutorialRoot.Get())
        root->SetActive(false);
    for (const auto& other : otherSelectables)
        if (Engine::Selectable* piece = other.Get())
            piece->SetEnabled(true);
    completed = true;
    Engine::SettingsStore::Current().SetInt(kStoredKey, 1);
}

void TangramTutorial::Trigger(const char* name) {
    if (Engine::Animator* hand = animator.Get())
        hand->SetTrigger(name);
}

Engine::Routine TangramTutorial::MoveHandTo(Engine::Vec3 position, float duration, float delay) {
    if (Tweens::TweenPosition* hand = tween.Get()) {
        // Starts from wherever the hand is now, so successive hints join up without a jump.
        hand->SetStartToCurrentValue();
        hand->to = position;
        hand->duration = duration;
        hand->delay = delay;
        hand->PlayForward(true);
    }
    // The tween's delay is not part of the wait: a delayed move is still to come when this ends.
    co_await Engine::WaitForSecondsRealtime(duration);
}

Engine::Routine TangramTutorial::TutorialRoutine() {
    if (!tan.Get() || !niche.Get() || !selectable.Get() || !level.Get()) {
        Engine::Log::Error(std::string(kTag) + "The tutorial needs its level, piece, niche and selectable",
                           &sceneObject());
        co_return;
    }
    // Every pass waits (a hand move, a pause or a frame), so the loop never spins within a frame;
    // it ends with the tutorial's object or the level, or when one of its parts has gone.
    while (true) {
        Tan* piece = tan.Get();
        TanNiche* slot = niche.Get();
        Engine::Selectable* pick = selectable.Get();
        TangramLevelController* owner = level.Get();
        if (!piece || !slot || !pick || !owner)
            co_return;
        const Engine::Vec3 pieceAt = piece->transform().localPosition;
        // The state is read afresh on each pass, so a piece that is deselected halfway brings the
        // picking hint back.
        if (!pick->isSelected()) {
            Engine::RoutineHandle move = StartRoutine(MoveHandTo(pieceAt, 0.5f, 0));
            co_await move;
            Trigger("Select");
            // The wait spans frames, so it holds a Ref, not the raw pointer; if the selectable
            // goes away the wait ends and the next pass leaves the routine.
            const Engine::Ref<Engine::Selectable> watched = pick;
            Engine::WaitUntil picked([watched] {
                const Engine::Selectable* s = watched.Get();
                return !s || s->isSelected();
            });
            co_await picked;
        } else if (!owner->IsRotationValid(*piece, *slot)) {
            Engine::RoutineHandle move = StartRoutine(MoveHandTo(pieceAt, 0.5f, 0));
            co_await move;
            Trigger("Rotate");
            co_await Engine::WaitForSecondsRealtime(2);
        } else if (owner->IsPositionValid(*piece, *slot)) {
            // The level snaps the piece on its own this frame or the next.
            co_await Engine::NextFrame{};
        } else {
            Tweens::TweenPosition* hand = tween.Get();
            const Engine::Vec3 handAt = hand ? hand->value() : pieceAt;
            // After a drag the hand rests at the niche. If that is, say, 250 from the piece, this
            // pass brings it back in 0.5 s and the next one, finding a distance near 0, drags
            // again. Without a tween the distance is 0 and the drag branch runs.
            if ((handAt - pieceAt).Magnitude() > kNearHand) {
                Trigger("Idle");
                Engine::RoutineHandle move = StartRoutine(MoveHandTo(pieceAt, 0.5f, 0));
                co_await move;
            } else {
                Trigger("Move");
                Engine::RoutineHandle move = StartRoutine(MoveHandTo(slot->transform().localPosition, 1, 1));
                co_await move;
                // The move waits 1 s and then takes 1 s, but MoveHandTo returns after 1 s; these 2
                // s cover the travel and leave about 1 s of rest at the niche.
                co_await Engine::WaitForSecondsRealtime(2);
            }
        }
    }
}
