#include "engine/audio/internal/sound_file_library.h"

#include "engine/core/shared_library.h"

#include <mutex>

namespace Engine::AudioInternal {

namespace {

struct LibraryState {
    std::mutex mutex;
    std::vector<std::string> names{"libsndfile.so.1"};
    // NOTE: never closed: a recording or a clip decoded as it plays may hold one of its files
    // until the process ends.
    SharedLibrary* library = nullptr;
    SoundFileLibrary functions;
    bool tried = false;
    std::string error;
};

LibraryState& State() {
    static auto* state = new LibraryState();
    return *state;
}

// Opens the first name that loads and binds every function; the error says what is missing.
std::string Open(LibraryState& st) {
    std::string reasons;
    SharedLibrary* library = nullptr;
    for (const std::string& name : st.names) {
        Result<SharedLibrary> opened = SharedLibrary::Open({name});
        if (opened) {
            library = new SharedLibrary(std::move(opened).value());
            break;
        }
        reasons += (reasons.empty() ? "" : "; ") + opened.error();
    }
    if (!library)
        return "the sound library (libsndfile) is not installed: " +
               (reasons.empty() ? std::string("no library name was given") : reasons);
    SoundFileLibrary& f = st.functions;
    std::string missing;
    const auto bind = [&](auto& function, const char* symbol) {
        if (!library->Bind(function, symbol))
            missing += (missing.empty() ? "" : ", ") + std::string(symbol);
    };
    bind(f.open, "sf_open");
    bind(f.open_virtual, "sf_open_virtual");
    bind(f.close, "sf_close");
    bind(f.readf_float, "sf_readf_float");
    bind(f.writef_float, "sf_writef_float");
    bind(f.error, "sf_error");
    bind(f.strerror, "sf_strerror");
    bind(f.command, "sf_command");
    if (!missing.empty()) {
        const std::string name = library->name();
        delete library;
        f = SoundFileLibrary{};
        return "the sound library (" + name + ") is too old: it lacks " + missing;
    }
    st.library = library;
    return {};
}

} // namespace

const SoundFileLibrary* SoundFileLibrary::Get(std::string& why) {
    LibraryState& st = State();
    const std::lock_guard lock(st.mutex);
    if (!st.library && !st.tried) {
        st.tried = true;
        st.error = Open(st);
    }
    if (st.library)
        return &st.functions;
    why = st.error;
    return nullptr;
}

bool SoundFileLibraryIsOpen() {
    LibraryState& st = State();
    const std::lock_guard lock(st.mutex);
    return st.library != nullptr;
}

void SetSoundFileLibraryNamesForTesting(std::vector<std::string> names) {
    LibraryState& st = State();
    const std::lock_guard lock(st.mutex);
    st.names = std::move(names);
    if (!st.library) {
        st.tried = false;
        st.error.clear();
    }
}

} // namespace Engine::AudioInternal
