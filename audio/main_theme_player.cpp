/*
 * Hands the theme to SoundEffectsManager::PlayLooped each time the component is enabled; a voice
 * already looping that clip on the channel is kept and only gets its gain set again.
 */
#include "audio/main_theme_player.h"

#include "audio/sound_effects_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

ORVALE_REGISTER_TYPE(MainThemePlayer, "MainThemePlayer") {
    type.Field("audioClip", &MainThemePlayer::audioClip).Field("volume", &MainThemePlayer::volume);
}

void MainThemePlayer::OnEnabled() {
    if (!audioClip) {
        Engine::Log::Error("[MainThemePlayer] No theme to play", &sceneObject());
        return;
    }
    SoundEffectsManager::Instance()->PlayLooped(audioClip, SoundEffectsManager::Priority::mainTheme, volume);
}
