/*
 * Mixes audio without a sound card: Advance turns elapsed seconds into whole frames, and MixFrames
 * pulls them from the mixer in bounded blocks, appending each to the recording when one is open.
 * Nothing is mixed before Start, and Stop leaves an open recording open. A failure to create,
 * write or finish a recording sets one flag, which StopRecording reports and the next
 * StartRecording clears.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/internal/sound_file_library.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"


#include <algorithm>
#include <cmath>

namespace Engine {

struct NullAudioDevice::Recording {
    const AudioInternal::SoundFileLibrary* sf = nullptr;
    SNDFILE* file = nullptr;
    std::string path;

    // Covers a recording dropped without an explicit Close, as after a failed write; otherwise the
    // file is already null and this does nothing.
    ~Recording() { Close(); }
    /// Writes the header's final sizes and closes; false when that fails.
    bool Close() {
        if (!file)
            return true;
        const int error = sf->close(file);
        file = nullptr;
        return error == 0;
    }
};

NullAudioDevice::NullAudioDevice(Mixer& target, int maxBlockFrames)
    : mixer(target), blockFrames(std::max(maxBlockFrames, 1)),
      block(static_cast<size_t>(blockFrames) * Mixer::Channels) {}

NullAudioDevice::~NullAudioDevice() {
    StopRecording();
}

bool NullAudioDevice::Start() {
    running = true;
    return true;
}

void NullAudioDevice::Stop() {
    running = false;
    // Drops the carried fraction of a frame, so a restart owes nothing from before.
    pendingFrames = 0.0;
}

void NullAudioDevice::Advance(double seconds) {
    // The negated comparison rejects NaN along with zero and negative steps.
    if (!running || !(seconds > 0.0))
        return;
    pendingFrames += seconds * Mixer::SampleRate;
    // A step that should land on a whole frame can come out a hair short in floating point; snap it
    // so 1/60 s steps mix 800 frames each instead of 799 then 801.
    const double whole = std::floor(pendingFrames + 1e-6);
    // The snap can round up past the pending amount, so the clamp keeps the carry from going
    // negative. With 1.5 frames pending, 1 is mixed and 0.5 is carried over.
    pendingFrames = std::max(0.0, pendingFrames - whole);
    MixFrames(static_cast<int64_t>(whole));
}

void NullAudioDevice::MixFrames(int64_t frames) {
    if (!running)
        return;
    while (frames > 0) {
        // The buffer holds only blockFrames frames; at 512, a request for 800 is mixed as 512 and
        // then 288.
        const int n = static_cast<int>(std::min<int64_t>(frames, blockFrames));
        mixer.Mix(block.data(), n);
        if (recording) {
            const sf_count_t written = recording->sf->writef_float(recording->file, block.data(), n);
            if (written != n) {
                Log::Error("Audio recording '" + recording->path +
                           "': write failed: " + recording->sf->strerror(recording->file));
                // The error text is read above, before the reset closes the file. Mixing continues
                // unrecorded, so voices keep advancing.
                failed = true;
                recording.reset();
            }
        }
        frames -= n;
    }
}

bool NullAudioDevice::StartRecording(const std::string& path, RecordingFormat format) {
    StopRecording();
    failed = false;
    std::string why;
    const AudioInternal::SoundFileLibrary* sf = AudioInternal::SoundFileLibrary::Get(why);
    if (!sf) {
        Log::Error("Audio recording '" + path + "': cannot create: " + why);
        failed = true;
        return false;
    }
    SF_INFO info{};
    info.samplerate = Mixer::SampleRate;
    info.channels = Mixer::Channels;
    info.format = SF_FORMAT_WAV | (format == RecordingFormat::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* file = sf->open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        Log::Error("Audio recording '" + path + "': cannot create: " + sf->strerror(nullptr));
        failed = true;
        return false;
    }
    // A loud mix saturates in 16-bit files instead of wrapping around.
    sf->command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    recording = std::make_unique<Recording>();
    recording->sf = sf;
    recording->file = file;
    recording->path = path;
    return true;
}

bool NullAudioDevice::StopRecording() {
    if (recording && !recording->Close()) {
        Log::Error("Audio recording '" + recording->path + "': the file could not be finished");
        failed = true;
    }
    recording.reset();
    // True when there was nothing to stop, but still false if an earlier write failure already
    // dropped the recording.
    return !failed;
}

} // namespace Engine
