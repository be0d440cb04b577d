// orvale-sounds: writes the app's sounds into a folder (the committed ones live in assets/sounds).
//   orvale-sounds OUTPUT_FOLDER
// Interface sounds and level signals are 16-bit WAV at 48 kHz, mono; the main theme is Ogg Vorbis.

#include "tools/sounds/synth.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool Write(const std::filesystem::path& path, const Sounds::Sound& sound) {
    SF_INFO info{};
    info.samplerate = Sounds::SampleRate;
    info.channels = 1;
    info.format = sound.container == Sounds::Container::OggVorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                                                                  : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "orvale-sounds: cannot write %s: %s\n", path.string().c_str(),
                     sf_strerror(nullptr));
        return false;
    }
    bool ok = true;
    if (sound.container == Sounds::Container::OggVorbis) {
        double quality = 0.5;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        const auto frames = static_cast<sf_count_t>(sound.samples.size());
        ok = sf_writef_float(file, sound.samples.data(), frames) == frames;
    } else {
        // Rounded here rather than by the library, so the stored samples are exactly ToPcm16's.
        std::vector<short> pcm(sound.samples.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = Sounds::ToPcm16(sound.samples[i]);
        const auto frames = static_cast<sf_count_t>(pcm.size());
        ok = sf_writef_short(file, pcm.data(), frames) == frames;
    }
    sf_close(file);
    if (!ok)
        std::fprintf(stderr, "orvale-sounds: writing %s failed\n", path.string().c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvale-sounds OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    bool ok = true;
    for (const Sounds::Sound& sound : Sounds::AllSounds()) {
        const std::filesystem::path path = out / sound.file;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        ok = Write(path, sound) && ok;
        if (ok)
            std::printf("%s (%.3f s)\n", sound.file.c_str(),
                        static_cast<double>(sound.samples.size()) / Sounds::SampleRate);
    }
    return ok ? 0 : 1;
}
