#include "app/main_menu_controller.h"

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"

ORVALE_REGISTER_TYPE(MainMenuController, "MainMenuController") {
    type.Field("infoPopup", &MainMenuController::infoPopup)
        .Field("infoPopupShownOnce", &MainMenuController::infoPopupShownOnce);
}

void MainMenuController::OnCreation() {
    auto& settings = Engine::SettingsStore::Current();
    int shown = settings.GetInt(InfoPopupShownOnceKey, 0);
    infoPopupShownOnce = shown != 0;
    if (shown != 0)
        return;
    // The flag is written before the popup shows, so a crash while it is open never shows it twice.
    settings.SetInt(InfoPopupShownOnceKey, 1);
    if (Engine::SceneObject* popup = infoPopup.Get())
        popup->SetActive(true);
    else
        Engine::Log::Warning("MainMenuController: no information popup is set", &sceneObject());
}
