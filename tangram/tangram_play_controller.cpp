/*
 * Runs one tangram level from opening to closing and passes control on to the map or the send
 * screen. GoToLevel clones a template under this screen and keeps the clone in activeLevel; the
 * clone later calls OnLevelCompleted and then OnEndTweenAnimationFinished, which raises the send
 * popup. The popup's buttons and the back key end the level by destroying the clone and hiding
 * this screen. The clone has to live until then, because the send button still reads its signal
 * and sprite.
 */
#include "tangram/tangram_play_controller.h"

#include "tangram/celebration.h"

#include "app/sprite_animation.h"
#include "audio/audio_clip_player.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/input.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_map_screen.h"
#include "tangram/tangram_send_controller.h"

#include <string>

ORVALE_REGISTER_TYPE(TangramPlayController, "TangramPlayController") {
    type.Field("tangramMapController", &TangramPlayController::tangramMapController)
        .Field("tangramSendController", &TangramPlayController::tangramSendController)
        .Field("sendSoundPopup", &TangramPlayController::sendSoundPopup)
        .Field("levels", &TangramPlayController::levels)
        .Field("PositionTolerance", &TangramPlayController::PositionTolerance)
        .Field("RotationTolerance", &TangramPlayController::RotationTolerance)
        .Field("DragAndRotateIconTemplate", &TangramPlayController::DragAndRotateIconTemplate)
        .Field("BubbleAnim", &TangramPlayController::BubbleAnim)
        .Field("AlertAudioClipPLayer", &TangramPlayController::AlertAudioClipPLayer)
        .Field("SnapAudioClipPLayer", &TangramPlayController::SnapAudioClipPLayer)
        .Field("TangramAudioClipPLayer", &TangramPlayController::TangramAudioClipPLayer)
        .Field("HFMask", &TangramPlayController::HFMask)
        .Field("WrongDropAudioClipPLayer", &TangramPlayController::WrongDropAudioClipPLayer)
        .Field("LockedAudioClipPLayer", &TangramPlayController::LockedAudioClipPLayer)
        .Field("Celebration", &TangramPlayController::Celebration)
        .Operation("GoToLevel", &TangramPlayController::GoToLevel)
        .Operation("OnLevelCompleted", &TangramPlayController::OnLevelCompleted)
        .Operation("OnEndTweenAnimationFinished", &TangramPlayController::OnEndTweenAnimationFinished)
        .Operation("OnOkSentButton", &TangramPlayController::OnOkSentButton)
        .Operation("OnNoSendButton", &TangramPlayController::OnNoSendButton)
        .Operation("OnBackButton", &TangramPlayController::OnBackButton)
        .Operation("DestroyActiveLevel", &TangramPlayController::DestroyActiveLevel);
}

namespace {
constexpr const char* kTag = "[TangramPlayController] ";
}

// Indexes run from 0 to size - 1: with five levels, 4 is accepted, while 5 and -1 log an error and
// give null. The result belongs to the template, not to a clone, so OpenLevel and GoToLevel use it
// only as a check that the level can be opened.
TangramLevelController* TangramPlayController::GetLevel(int32_t levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int32_t>(levels.size())) {
        Engine::Log::Error(std::string(kTag) + "No level " + std::to_string(levelIndex) + " (there are " +
                               std::to_string(levels.size()) + ")",
                           &sceneObject());
        return nullptr;
    }
    if (!levels[levelIndex]) {
        Engine::Log::Error(std::string(kTag) + "Level " + std::to_string(levelIndex) + " has no template",
                           &sceneObject());
        return nullptr;
    }
    auto* level = levels[levelIndex]->root().GetComponent<TangramLevelController>();
    if (!level)
        Engine::Log::Error(std::string(kTag) + "The template of level " + std::to_string(levelIndex) +
                               " has no TangramLevelController on its root",
                           &sceneObject());
    return level;
}

void TangramPlayController::GoToLevel(int32_t levelIndex) {
    // Checked before anything changes, so a bad index leaves the screens as they were.
    if (!GetLevel(levelIndex))
        return;
    sceneObject().SetActive(true);
    Engine::SceneObject* clone = Engine::Instantiate(levels[levelIndex]->root(), &transform());
    clone->transform.localPosition = {0, 0, 0};
    // The new clone is a sibling of whatever already sits under this screen. Moving the bubble to
    // the end after cloning keeps it behind no level in the sibling order.
    if (SpriteAnimation* bubble = BubbleAnim.Get())
        bubble->transform().SetAsLastSibling();
    auto* level = clone->GetComponent<TangramLevelController>();
    // The play screen is assigned before the level is enabled, since the level's position and
    // rotation checks fail with a logged error while it has none.
    level->playController = Engine::Ref<TangramPlayController>(this);
    level->SetEnabled(true);
    activeLevel = Engine::Ref<TangramLevelController>(level);
    activeLevelIndex = levelIndex;
}

// The level passes no index, so the map is told the one GoToLevel stored: after GoToLevel(2) it
// records level 2. The clone stays alive here, because the popup step is still to come.
void TangramPlayController::OnLevelCompleted() {
    if (TangramMapScreen* map = tangramMapController.Get())
        map->CompletedLevel(activeLevelIndex);
    else
        Engine::Log::Error(std::string(kTag) + "No map to record level " + std::to_string(activeLevelIndex),
                           &sceneObject());
}

void TangramPlayController::OnEndTweenAnimationFinished() {
    if (Engine::SceneObject* popup = sendSoundPopup.Get())
        popup->SetActive(true);
    else
        Engine::Log::Error(std::string(kTag) + "No send popup to show", &sceneObject());
    if (AudioClipPlayer* alert = AlertAudioClipPLayer.Get())
        alert->Play();
}

// Signal and sprite are handed over as shared pointers before the clone is destroyed, so the send
// screen keeps them alive by itself. The two local pointers are tested again at the end, after the
// destruction, but only for null; the level must not be dereferenced there.
void TangramPlayController::OnOkSentButton() {
    TangramLevelController* level = activeLevel.Get();
    TangramSendController* send = tangramSendController.Get();
    if (level && send)
        send->Show(level->Signal, level->Sprite);
    else
        Engine::Log::Error(std::string(kTag) + (level ? "No send screen to open" : "No open level to send"),
                           &sceneObject());
    DestroyActiveLevel();
    sceneObject().SetActive(false);
    if (Engine::SceneObject* popup = sendSoundPopup.Get())
        popup->SetActive(false);
    // Without a send screen the child would be left with nothing on screen.
    if (!(level && send))
        ShowMap();
}

void TangramPlayController::OnNoSendButton() {
    // The popup has its own active flag, which closing the level does not touch. Left on, it would
    // still be active when the next level opens, and the back key would again be taken as
    // declining to send.
    if (Engine::SceneObject* popup = sendSoundPopup.Get())
        popup->SetActive(false);
    DestroyActiveLevel();
    sceneObject().SetActive(false);
    ShowMap();
}

void TangramPlayController::OnBackButton() {
    DestroyActiveLevel();
    sceneObject().SetActive(false);
    ShowMap();
}

// Destroys the clone's whole scene object, not just its controller. Clearing the reference makes a
// second call harmless, as when no level is open.
void TangramPlayController::DestroyActiveLevel() {
    if (TangramLevelController* level = activeLevel.Get())
        Engine::Destroy(&level->sceneObject());
    activeLevel = nullptr;
}

void TangramPlayController::ShowMap() {
    if (TangramMapScreen* map = tangramMapController.Get())
        map->Activate();
    else
        Engine::Log::Error(std::string(kTag) + "No map to return to", &sceneObject());
}

void TangramPlayController::EveryFrame() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        return;
    // With the popup up, the back key counts as declining to send, so the popup is closed too;
    // otherwise it just leaves the level.
    Engine::SceneObject* popup = sendSoundPopup.Get();
    if (popup && popup->activeSelf())
        OnNoSendButton();
    else
        OnBackButton();
}
