/*
 * Keeps one voice's settings and forwards its commands to the mixer it is registered with. The
 * settings live here, so they can change while there is no mixer, and Register publishes them
 * again. Both ways of playing go through StartAfter, which keeps the serial that a later position
 * query hands back to the mixer.
 */
#include "engine/audio/voice.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Voice::Voice(Mixer& mixer) {
    Register(mixer);
}

Voice::~Voice() {
    Unregister();
}

bool Voice::Register(Mixer& mixer) {
    if (owner == &mixer)
        return true;
    Unregister();
    handle = mixer.Attach(*this);
    if (!handle.valid())
        return false;
    owner = &mixer;
    PublishParameters();
    return true;
}

void Voice::Unregister() {
    if (!owner)
        return;
    owner->Detach(handle);
    owner = nullptr;
    handle = {};
    playing = false;
}

// Unlike Unregister this makes no call to the mixer, which is already going away.
void Voice::Orphan() {
    owner = nullptr;
    handle = {};
    playing = false;
}

void Voice::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == audioClip)
        return;
    if (playing)
        Stop();
    audioClip = std::move(clip);
}

void Voice::SetVolume(float volume) {
    // std::clamp would hand NaN back unchanged, so NaN is caught first.
    gain = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    PublishParameters();
}

void Voice::SetPriority(int priority) {
    playbackPriority = priority;
    PublishParameters();
}

void Voice::SetLoop(bool loop) {
    looping = loop;
    PublishParameters();
}

void Voice::Play() {
    StartAfter(0);
}

void Voice::PlayDelayed(double seconds) {
    // Whole frames of mixed audio; NaN and negative delays start now.
    const double frames = seconds * AudioClip::SampleRate;
    // The cap keeps llround within int64_t. At 48000 frames a second, a delay of 0.5 would give
    // 24000 frames.
    StartAfter(frames > 0.0 ? static_cast<int64_t>(std::llround(std::min(frames, 1e15))) : 0);
}

void Voice::StartAfter(int64_t delayFrames) {
    if (!owner) {
        Log::Warning("Voice: Play on a voice that is not registered with a mixer; nothing plays");
        return;
    }
    if (!audioClip) {
        // A missing clip plays nothing; an earlier sound of this voice stops as for any new start.
        Stop();
        return;
    }
    serial = owner->Start(handle, audioClip, delayFrames);
    // A serial of 0 means the mixer started nothing.
    playing = serial != 0;
}

void Voice::Stop() {
    if (owner && playing)
        owner->Halt(handle);
    playing = false;
}

double Voice::time() const {
    if (!owner || !playing)
        return 0.0;
    return owner->PositionSeconds(handle, serial);
}

void Voice::PublishParameters() {
    if (owner)
        owner->PublishParameters(handle, gain, playbackPriority, looping);
}

} // namespace Engine
