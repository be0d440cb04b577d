#pragma once
// The one shared warning popup: a panel with a title, a message, a volume and a headset picture
// and an optional cancel button, filled by Initialize and shown with an alert sound. Its scene
// object survives scene changes, so every screen after the one that carries it can warn.

#include "app/lazy_single_istance.h"

#include <string>

namespace Engine {
class TextLabel;
class UIButton;
} // namespace Engine

class AudioClipPlayer;

class WarningPopupController : public LazySingleIstance<WarningPopupController> {
public:
    /// The panel; active while the popup is shown.
    Engine::Ref<Engine::SceneObject> popup;
    /// Receives the localized title.
    Engine::Ref<Engine::TextLabel> title;
    /// Receives the localized message.
    Engine::Ref<Engine::TextLabel> message;
    /// Shown or hidden per warning.
    Engine::Ref<Engine::UIButton> cancelButton;
    /// Picture of the volume problem.
    Engine::Ref<Engine::SceneObject> volumeIcon;
    /// Picture of the headset problem.
    Engine::Ref<Engine::SceneObject> headsetIcon;
    /// The alert played when the popup is shown.
    Engine::Ref<AudioClipPlayer> alertAudioClipPLayer;

    /// Fills the texts from the localization keys and shows or hides the cancel button and the two
    /// pictures, without showing the popup.
    void Initialize(const std::string& titleKey, const std::string& messageKey, bool showCancelButton,
                    bool showVolumeIcon, bool showHeadsetIcon);
    /// Activates the panel and plays the alert (again, when already shown).
    void Show();
    /// Deactivates the panel; wired to the popup's button.
    void Hide();

protected:
    /// Survives scene changes; a second copy, brought by reopening the scene that carries the
    /// popup, removes itself instead.
    void OnCreation() override;
};
