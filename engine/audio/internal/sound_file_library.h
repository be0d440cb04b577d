#pragma once
// Private to the audio module: libsndfile, opened when the first sound is decoded or recorded
// rather than linked, so a start that plays nothing never maps it (nor the codec libraries it
// stands on). Only its header's types are used at build time; every call goes through the
// functions bound here.

#include "engine/audio/internal/sound_file_library_state.h"

#include <sndfile.h>

#include <string>

namespace Engine::AudioInternal {

struct SoundFileLibrary {
    // Named as libsndfile names them, without the "sf_" prefix.
    decltype(&::sf_open) open = nullptr;
    decltype(&::sf_open_virtual) open_virtual = nullptr;
    decltype(&::sf_close) close = nullptr;
    decltype(&::sf_readf_float) readf_float = nullptr;
    decltype(&::sf_writef_float) writef_float = nullptr;
    decltype(&::sf_error) error = nullptr;
    decltype(&::sf_strerror) strerror = nullptr;
    decltype(&::sf_command) command = nullptr;

    /// The library with every function bound, opened by the first caller (any thread) and kept
    /// until exit; null when it cannot be opened or lacks a function, with `why` saying so (the
    /// same message on every call).
    static const SoundFileLibrary* Get(std::string& why);
};

} // namespace Engine::AudioInternal
