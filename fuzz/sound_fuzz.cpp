// libFuzzer target: any bytes as a sound clip (WAV, FLAC, Ogg). Decoding either gives a clip of
// whole stereo frames within the decoded-length limit or an error, and its work stays in
// proportion to what a clip may be (a 9 KB WAV at 46 Hz once took half a minute).

#include "engine/audio/audio_clip.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = Engine::AudioClip::TryDecode(std::as_bytes(std::span(data, size)), "fuzz");
    if (result) {
        FuzzSupport::Check(result.clip->samples().size() % Engine::AudioClip::Channels == 0);
        FuzzSupport::Check(result.clip->samples().size() * sizeof(float) <= std::size_t{128} * 1024 * 1024);
    } else {
        FuzzSupport::Check(!result.error.empty());
    }
    FuzzSupport::ForgetLog();
    return 0;
}
