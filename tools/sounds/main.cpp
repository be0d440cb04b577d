// orvale-sounds: writes the app's sounds into a folder (the committed ones live in assets/sounds).
//   orvale-sounds OUTPUT_FOLDER
// Interface sounds and level signals are 16-bit WAV at 48 kHz, mono; the main theme is Ogg Vorbis.

#include "tools/sounds/synth.h"

#include <sndfile.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The library gives each Ogg stream a random serial number; a fixed one makes the file the same
// bytes on every run, so regenerating the sounds changes nothing that is committed.
constexpr uint32_t kOggSerial = 0x4F52564C;

uint32_t OggCrc(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

/// Rewrites the serial number of every page of an Ogg file and the pages' checksums with it.
bool FixOggSerial(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = 0;
    while (at + 27 <= bytes.size()) {
        uint8_t* page = bytes.data() + at;
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S')
            return false;
        const size_t segments = page[26];
        if (at + 27 + segments > bytes.size())
            return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += page[27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > bytes.size())
            return false;
        for (int i = 0; i < 4; ++i) {
            page[14 + i] = static_cast<uint8_t>(kOggSerial >> (8 * i));
            page[22 + i] = 0;
        }
        const uint32_t crc = OggCrc(page, length);
        for (int i = 0; i < 4; ++i)
            page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return at == bytes.size() && static_cast<bool>(out);
}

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
    if (ok && sound.container == Sounds::Container::OggVorbis)
        ok = FixOggSerial(path);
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
