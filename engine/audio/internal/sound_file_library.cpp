/*
 * Opens libsndfile on the first Get and binds its functions into one process-wide table that later
 * callers share. One mutex guards the whole state, so callers racing to be first wait for a single
 * attempt. The outcome is remembered either way; the testing setter can clear a failure, but not a
 * success.
 */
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

// Allocated once and never deleted, so the mutex and the function table stay usable while static
// destructors run at exit.
LibraryState& State() {
    static auto* state = new LibraryState();
    return *state;
}

// Opens the first name that loads and binds every function; the error says what is missing.
std::string Open(LibraryState& st) {
    Result<SharedLibrary> opened = SharedLibrary::Open(st.names);
    if (!opened)
        return "the sound library (libsndfile) is not installed: " + opened.error();
    const SharedLibrary& library = opened.value();
    SoundFileLibrary& f = st.functions;
    std::string missing;
    library.Bind(f.open, "sf_open", missing);
    library.Bind(f.open_virtual, "sf_open_virtual", missing);
    library.Bind(f.close, "sf_close", missing);
    library.Bind(f.readf_float, "sf_readf_float", missing);
    library.Bind(f.writef_float, "sf_writef_float", missing);
    library.Bind(f.error, "sf_error", missing);
    library.Bind(f.strerror, "sf_strerror", missing);
    library.Bind(f.command, "sf_command", missing);
    // One missing function rejects the whole library: the table is reset so no partly bound set
    // remains, and the state's library pointer stays null.
    if (!missing.empty()) {
        f = SoundFileLibrary{};
        return "the sound library (" + library.name() + ") is too old: it lacks " + missing;
    }
    // Set last, since a non-null library is what Get takes as proof that the table is complete.
    st.library = new SharedLibrary(std::move(opened).value());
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
    // The pointer may be used after the lock is released: once the library is set, the table is
    // not written again.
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
