/*
 * Connects the mixer to SDL's audio output: SDL calls Callback whenever it needs sound, and
 * Callback has the mixer fill the buffer. Start opens the device once and afterwards only unpauses
 * it, while Stop pauses it and leaves it open. When SDL offers no usable output, a NullAudioDevice
 * takes over from then on, and Start, Stop and Advance are passed to it instead.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <bit>

namespace Engine {

namespace {

constexpr int maxBufferFrames = 512;
constexpr int minBufferFrames = 64;

} // namespace

// Both limits are powers of two, so rounding down after the clamp cannot leave the range: 300
// becomes 256, 1000 becomes 512 and 10 becomes 64.
SdlAudioDevice::SdlAudioDevice(Mixer& target, int bufferFrames)
    : mixer(target), requestedFrames(static_cast<int>(std::bit_floor(static_cast<unsigned>(
                         std::clamp(bufferFrames, minBufferFrames, maxBufferFrames))))) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (deviceId != 0)
        SDL_CloseAudioDevice(deviceId); // waits for a callback in progress to return
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, unsigned char* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(user);
    // SDL gives the length in bytes but Mix counts frames: with two channels, 4096 bytes are 4096
    // / 8 = 512 frames.
    device->mixer.Mix(reinterpret_cast<float*>(stream),
                      length / static_cast<int>(sizeof(float) * Mixer::Channels));
}

bool SdlAudioDevice::Start() {
    if (fallback)
        return running = fallback->Start();
    if (deviceId == 0) {
        if (!subsystemStarted) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                Log::Warning(std::string("Audio: no sound output (") + SDL_GetError() +
                             "); playing silently");
                fallback = std::make_unique<NullAudioDevice>(mixer, requestedFrames);
                return running = fallback->Start();
            }
            subsystemStarted = true;
        }
        SDL_AudioSpec want{};
        want.freq = Mixer::SampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = Mixer::Channels;
        want.samples = static_cast<Uint16>(requestedFrames);
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes, so Mix always sees our format.
        deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (deviceId == 0) {
            Log::Warning(std::string("Audio: cannot open an output device (") + SDL_GetError() +
                         "); playing silently");
            // Balances the SDL_InitSubSystem above; clearing the flag keeps the destructor from
            // quitting the subsystem a second time.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemStarted = false;
            fallback = std::make_unique<NullAudioDevice>(mixer, requestedFrames);
            return running = fallback->Start();
        }
        grantedFrames = have.samples;
    }
    SDL_PauseAudioDevice(deviceId, 0);
    return running = true;
}

void SdlAudioDevice::Stop() {
    if (fallback)
        fallback->Stop();
    else if (deviceId != 0)
        SDL_PauseAudioDevice(deviceId, 1);
    running = false;
}

bool SdlAudioDevice::isRunning() const {
    return running;
}

void SdlAudioDevice::Advance(double seconds) {
    if (fallback)
        fallback->Advance(seconds);
}

} // namespace Engine
