/*
 * Records from the default capture device through SDL's queue, as mono float samples at InputRate.
 * Opening starts the recording, reading polls the queue, and closing undoes whatever opening got
 * done. The two fields note what is held, so closing works after a partial open and can be
 * repeated.
 */
#include "receiver/capture_device.h"

#include "receiver/dtmf_analyzer.h"

#include <SDL.h>

namespace Receiver {

namespace {

class SdlCaptureDevice final : public CaptureDevice {
public:
    ~SdlCaptureDevice() override { Close(); }

    CaptureOpenResult Open() override {
        // Reopening would otherwise overwrite a device id still in use.
        Close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return {false, std::string("no sound system to listen through (") + SDL_GetError() + ")"};
        // Set only once the init has succeeded, so each SDL_QuitSubSystem matches one init.
        subsystem = true;
        // -1 means the count is not known (some sound servers); opening the default still works.
        if (SDL_GetNumAudioDevices(1) == 0) {
            Close();
            return {false, "no capture device (microphone) is connected"};
        }
        SDL_AudioSpec want{};
        want.freq = InputRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = nullptr; // queued: Read dequeues
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts whatever the device delivers into 48 kHz mono float.
        device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device == 0) {
            // Copied before Close, whose SDL calls could replace the message.
            const std::string why = SDL_GetError();
            Close();
            return {false, "cannot open the capture device, it may be missing or in use (" + why + ")"};
        }
        // SDL opens devices paused; nothing is queued until this call.
        SDL_PauseAudioDevice(device, 0);
        return {true, {}};
    }

    long Read(std::span<float> out) override {
        if (device == 0)
            return -1;
        const Uint32 bytes = SDL_DequeueAudio(device, out.data(), static_cast<Uint32>(out.size_bytes()));
        if (bytes > 0)
            return static_cast<long>(bytes / sizeof(float));
        // Checked only when the queue is empty, so samples queued before a stop are still
        // delivered.
        if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED)
            return -1;
        // Keeps a polling caller from spinning, yet returns soon enough for it to check its stop
        // flag.
        SDL_Delay(10);
        return 0;
    }

    void Close() override {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
        }
    }

private:
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

} // namespace

std::unique_ptr<CaptureDevice> MakeSdlCaptureDevice() {
    return std::make_unique<SdlCaptureDevice>();
}

} // namespace Receiver
