/*
 * Opens the SVG library at run time on first demand and hands out its functions as a table of
 * pointers. Get makes one attempt and keeps its outcome, table or error text, in a shared state
 * that later calls answer from.
 */
#include "engine/render/internal/vector_library.h"

#include "engine/core/log.h"
#include "engine/core/shared_library.h"

#include <optional>

namespace Engine::Detail {

namespace {

struct LibraryState {
    std::vector<std::string> names{"librsvg-2.so.2"};
    // NOTE: never closed: the library registers types with its object system that cannot be
    // taken back, and its handles may live until the process ends.
    SharedLibrary* library = nullptr;
    VectorLibrary functions;
    bool tried = false;
    std::string error;
};

LibraryState& State() {
    // Never deleted, so the table Get points to stays valid even during static destruction.
    static auto* state = new LibraryState();
    return *state;
}

// Returns nothing on success, otherwise the reason.
std::optional<std::string> Open(LibraryState& st) {
    Result<SharedLibrary> opened = SharedLibrary::Open(st.names);
    if (!opened)
        return opened.error();
    const SharedLibrary& library = opened.value();
    VectorLibrary& f = st.functions;
    std::string missing;
    library.Bind(f.newFromData, "rsvg_handle_new_from_data", missing);
    library.Bind(f.setDpi, "rsvg_handle_set_dpi", missing);
    library.Bind(f.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels", missing);
    library.Bind(f.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions", missing);
    library.Bind(f.renderDocument, "rsvg_handle_render_document", missing);
    library.Bind(f.objectUnref, "g_object_unref", missing);
    library.Bind(f.errorFree, "g_error_free", missing);
    // One absent symbol rejects the whole library; the reset leaves no half-filled table behind.
    if (!missing.empty()) {
        f = VectorLibrary{};
        return library.name() + " lacks " + missing;
    }
    // Set only after every symbol is bound, since a non-null library is what marks the table
    // usable. The move empties `opened`, so the log reads the name from the new object.
    st.library = new SharedLibrary(std::move(opened).value());
    Log::Info("Sprite: " + st.library->name() + " opened to draw SVG pictures");
    return std::nullopt;
}

} // namespace

const VectorLibrary* VectorLibrary::Get(std::string& error) {
    LibraryState& st = State();
    if (st.library)
        return &st.functions;
    if (!st.tried) {
        // A failed open is not repeated on each call.
        st.tried = true;
        if (auto why = Open(st))
            st.error = "SVG pictures cannot be drawn: " + *why;
    }
    if (st.library)
        return &st.functions;
    error = st.error;
    return nullptr;
}

// Never triggers an open: false until a Get has succeeded.
bool VectorLibraryIsOpen() {
    return State().library != nullptr;
}

void SetVectorLibraryNamesForTesting(std::vector<std::string> names) {
    LibraryState& st = State();
    st.names = std::move(names);
    // Once a library is open, new names change nothing; before that, the next Get tries them.
    if (!st.library) {
        st.tried = false;
        st.error.clear();
    }
}

} // namespace Engine::Detail
