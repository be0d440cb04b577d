/*
 * Turns three flags, locked, selected and completed, into what one map button shows and accepts.
 * The setters each store one flag and then run setState, which settles conflicts between the flags
 * and pushes the result to the scene objects. Clicks go the other way: play and send hand the
 * button itself to the map, while a raw pointer click matters just for a locked card. Locked
 * overrules the other two, so a caller has to clear it before setting them.
 */
#include "tangram/map/tangram_map_level_button_controller.h"

#include "tangram/wiggle.h"

#include "engine/core/log.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "tangram/map/tangram_map_controller.h"

ORVALE_REGISTER_TYPE(TangramMapLevelButtonController, "TangramMapLevelButtonController") {
    type.Field("tangramMapController", &TangramMapLevelButtonController::tangramMapController)
        .Field("selectedObjects", &TangramMapLevelButtonController::selectedObjects)
        .Field("unselectedObjects", &TangramMapLevelButtonController::unselectedObjects)
        .Field("lockedObjects", &TangramMapLevelButtonController::lockedObjects)
        .Field("button", &TangramMapLevelButtonController::button)
        .Field("preview", &TangramMapLevelButtonController::preview)
        .Field("sendButton", &TangramMapLevelButtonController::sendButton)
        .Field("locked", &TangramMapLevelButtonController::locked)
        .Field("selected", &TangramMapLevelButtonController::selected)
        .Field("completed", &TangramMapLevelButtonController::completed)
        .Operation("OnPlayButton", &TangramMapLevelButtonController::OnPlayButton)
        .Operation("OnSendButton", &TangramMapLevelButtonController::OnSendButton)
        .Operation("setState", &TangramMapLevelButtonController::setState);
}

namespace {
void Show(const Engine::Ref<Engine::SceneObject>& object, bool shown) {
    if (Engine::SceneObject* o = object.Get())
        o->SetActive(shown);
}
} // namespace

void TangramMapLevelButtonController::OnCreation() {
    setState();
}

void TangramMapLevelButtonController::SetLocked(bool value) {
    locked = value;
    setState();
}

void TangramMapLevelButtonController::SetSelected(bool value) {
    selected = value;
    setState();
}

void TangramMapLevelButtonController::SetCompleted(bool value) {
    completed = value;
    setState();
}

// The steps run in this order because locking clears the other flags before they are shown.
// SetSelected(true) on a locked button, for example, stores true, is reset to false here and
// leaves the unselected look on. The cleared flags are not remembered: unlocking later needs them
// set again.
void TangramMapLevelButtonController::setState() {
    if (Engine::UIButton* play = button.Get())
        play->SetInteractable(!locked);
    Show(lockedObjects, locked);
    if (locked) {
        selected = false;
        completed = false;
    } else if (Engine::UIImage* picture = preview.Get()) {
        picture->SetColor(Engine::ColorRGBA::White());
    }
    Show(selectedObjects, selected);
    Show(unselectedObjects, !selected);
    Show(sendButton, completed);
}

void TangramMapLevelButtonController::OnPlayButton() {
    // The button holds no level number, so it passes itself and lets the map find the level.
    if (TangramMapController* map = tangramMapController.Get())
        map->OnLevelPlayButton(this);
    else
        Engine::Log::Error("[TangramMapLevelButtonController] No map to open the level", &sceneObject());
}

void TangramMapLevelButtonController::OnSendButton() {
    if (TangramMapController* map = tangramMapController.Get())
        map->OnSendButton(this);
    else
        Engine::Log::Error("[TangramMapLevelButtonController] No map to send the level", &sceneObject());
}

void TangramMapLevelButtonController::OnPointerClick(Engine::PointerEvent& /*event*/) {
    if (!locked)
        return;
    if (Wiggle* wiggle = GetComponent<Wiggle>())
        wiggle->Play();
}
