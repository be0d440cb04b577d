/*
 * Links a toggle to the volumes of three sound channels. OnCreation reads the volume table once to
 * set the toggle; after that, control runs the other way, from OnValueChanged to the fade and the
 * volumes. The creationDone flag separates the two phases.
 */
#include "audio/sound_toggle_controller.h"

#include "audio/sound_effects_manager.h"
#include "engine/core/log.h"
#include "engine/ui/ui_toggle.h"
#include "tweens/tween_alpha.h"

ORVALE_REGISTER_TYPE(SoundToggleController, "SoundToggleController") {
    type.Field("tweenAlpha", &SoundToggleController::tweenAlpha)
        .Field("toggle", &SoundToggleController::toggle)
        .Field("creationDone", &SoundToggleController::creationDone)
        .Operation("OnValueChanged", &SoundToggleController::OnValueChanged);
}

using Priority = SoundEffectsManager::Priority;

void SoundToggleController::OnCreation() {
    // NOTE: a main theme that never played has no volume entry and reads 0, so a fresh start
    // shows the toggle ticked although sounds play at full volume.
    if (Engine::UIToggle* t = toggle.Get())
        t->SetIsOn(SoundEffectsManager::Instance()->GetVolume(Priority::mainTheme) == 0);
    else
        Engine::Log::Error("[SoundToggleController] The toggle is missing; its state is not set",
                           &sceneObject());
    // Set last, so that a change notification raised by SetIsOn above is ignored and cannot write
    // volumes. It is set even when the toggle is missing.
    creationDone = true;
}

void SoundToggleController::OnValueChanged() {
    if (!creationDone)
        return;
    Engine::UIToggle* t = toggle.Get();
    if (!t) {
        Engine::Log::Error("[SoundToggleController] The toggle is missing; the volumes stay as they are",
                           &sceneObject());
        return;
    }
    const bool soundOff = t->isOn();
    // A missing tween costs only the fade and the volumes are still set, whereas without the
    // toggle there is no state to apply.
    if (Tweens::TweenAlpha* fade = tweenAlpha.Get())
        fade->Play(!soundOff, false);
    else
        Engine::Log::Error("[SoundToggleController] The alpha tween is missing; the look is not faded",
                           &sceneObject());
    // Unticking writes 1 to all three channels and does not bring back earlier values: a channel
    // that stood at 0.5 returns at 1. SetVolume still applies the gain of a looped theme.
    const float volume = soundOff ? 0.0f : 1.0f;
    SoundEffectsManager* manager = SoundEffectsManager::Instance();
    manager->SetVolume(volume, Priority::mainTheme);
    manager->SetVolume(volume, Priority::note);
    manager->SetVolume(volume, Priority::soundFX);
}
