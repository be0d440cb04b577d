#include "audio/audio_clip_player.h"

#include "engine/audio/audio_clip.h"

// Scene data calls "Play" with no argument (a button press) or with a delay in seconds; a call
// without an argument reads as delay 0, which is Play().
ORVALE_REGISTER_TYPE(AudioClipPlayer, "AudioClipPlayer") {
    type.Field("audioClip", &AudioClipPlayer::audioClip)
        .Field("priority", &AudioClipPlayer::priority)
        .Operation("Play", static_cast<void (AudioClipPlayer::*)(float)>(&AudioClipPlayer::Play));
}

void AudioClipPlayer::Play() {
    SoundEffectsManager::Instance()->Play(audioClip, priority, 0);
}

void AudioClipPlayer::Play(float delay) {
    SoundEffectsManager::Instance()->Play(audioClip, priority, delay);
}
