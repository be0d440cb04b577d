#include "audio/warning_popup_controller.h"

#include "audio/audio_clip_player.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "localization/localization.h"

ORVALE_REGISTER_TYPE(WarningPopupController, "WarningPopupController") {
    type.Field("popup", &WarningPopupController::popup)
        .Field("title", &WarningPopupController::title)
        .Field("message", &WarningPopupController::message)
        .Field("cancelButton", &WarningPopupController::cancelButton)
        .Field("volumeIcon", &WarningPopupController::volumeIcon)
        .Field("headsetIcon", &WarningPopupController::headsetIcon)
        .Field("alertAudioClipPLayer", &WarningPopupController::alertAudioClipPLayer)
        .Operation("Show", &WarningPopupController::Show)
        .Operation("Hide", &WarningPopupController::Hide);
}

using Orvale::Utilities::Localization;

namespace {

void Missing(const char* what, const Engine::SceneObject& context) {
    Engine::Log::Error(std::string("[WarningPopupController] The ") + what + " is missing; it is skipped",
                       &context);
}

void SetLocalizedText(Engine::TextLabel& label, const std::string& key) {
    label.SetText(Localization::Get(key).value_or(""));
    // As localized labels do: right-to-left texts come in visual order and wrap from the right.
    label.SetRightToLeftLines(Localization::IsRTL());
}

void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool active, const char* what,
               const Engine::SceneObject& context) {
    if (Engine::SceneObject* o = object.Get())
        o->SetActive(active);
    else
        Missing(what, context);
}

} // namespace

void WarningPopupController::OnCreation() {
    // The scene that carries the popup is opened again on every return to it; the popup kept from
    // the first opening stays the one, and the copy goes at once rather than piling up. That is the
    // normal course of every return to the menu, so it goes without a message.
    for (WarningPopupController* other : Engine::Runtime::Current().FindComponents<WarningPopupController>())
        if (other != this && other->sceneObject().scene() && other->sceneObject().scene()->isPersistent()) {
            Engine::Destroy(&sceneObject());
            return;
        }
    sceneObject().SurviveSceneChanges();
}

void WarningPopupController::Initialize(const std::string& titleKey, const std::string& messageKey,
                                        bool showCancelButton, bool showVolumeIcon, bool showHeadsetIcon) {
    if (Engine::TextLabel* label = title.Get())
        SetLocalizedText(*label, titleKey);
    else
        Missing("title", sceneObject());
    if (Engine::TextLabel* label = message.Get())
        SetLocalizedText(*label, messageKey);
    else
        Missing("message", sceneObject());
    if (Engine::UIButton* button = cancelButton.Get())
        button->sceneObject().SetActive(showCancelButton);
    else
        Missing("cancel button", sceneObject());
    SetActive(volumeIcon, showVolumeIcon, "volume icon", sceneObject());
    SetActive(headsetIcon, showHeadsetIcon, "headset icon", sceneObject());
}

void WarningPopupController::Show() {
    SetActive(popup, true, "popup panel", sceneObject());
    if (AudioClipPlayer* alert = alertAudioClipPLayer.Get())
        alert->Play();
    else
        Missing("alert player", sceneObject());
}

void WarningPopupController::Hide() {
    SetActive(popup, false, "popup panel", sceneObject());
}
