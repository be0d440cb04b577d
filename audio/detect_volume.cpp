#include "audio/detect_volume.h"

#include "engine/platform/android.h"

Engine::PlatformResult<float> DetectVolume::Detect() {
    const Engine::Android::Activity activity = Engine::Android::currentActivity();
    const Engine::Android::Context context = activity.getApplicationContext();
    // The audio manager is held only inside this block: it is let go on success and failure alike.
    Engine::PlatformResult<int> volume = [&] {
        const Engine::Android::AudioManager audioManager =
            context.getSystemService(Engine::Android::Context::AUDIO_SERVICE);
        return audioManager.getStreamVolume(Engine::Android::AudioManager::STREAM_MUSIC);
    }();
    if (!volume)
        return Engine::PlatformError{volume.error()};
    return static_cast<float>(*volume);
}
