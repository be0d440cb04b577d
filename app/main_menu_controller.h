#pragma once
// The main menu: shows its information popup on the first start after installation, never again.

#include "engine/core/component.h"

class MainMenuController : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> infoPopup;
    /// Mirrors the stored flag after creation.
    bool infoPopupShownOnce = false;

    static constexpr const char* InfoPopupShownOnceKey = "MainMenuController.infoPopupShownOnce";

protected:
    void OnCreation() override;
};
