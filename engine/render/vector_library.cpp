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
    static auto* state = new LibraryState();
    return *state;
}

std::optional<std::string> Open(LibraryState& st) {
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
        return reasons.empty() ? std::string("no library name was given") : reasons;
    VectorLibrary& f = st.functions;
    std::string missing;
    const auto bind = [&](auto& function, const char* symbol) {
        if (!library->Bind(function, symbol))
            missing += (missing.empty() ? "" : ", ") + std::string(symbol);
    };
    bind(f.newFromData, "rsvg_handle_new_from_data");
    bind(f.setDpi, "rsvg_handle_set_dpi");
    bind(f.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    bind(f.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
    bind(f.renderDocument, "rsvg_handle_render_document");
    bind(f.objectUnref, "g_object_unref");
    bind(f.errorFree, "g_error_free");
    if (!missing.empty()) {
        const std::string name = library->name();
        delete library;
        f = VectorLibrary{};
        return name + " lacks " + missing;
    }
    st.library = library;
    Log::Info("Sprite: " + library->name() + " opened to draw SVG pictures");
    return std::nullopt;
}

} // namespace

const VectorLibrary* VectorLibrary::Get(std::string& error) {
    LibraryState& st = State();
    if (st.library)
        return &st.functions;
    if (!st.tried) {
        st.tried = true;
        if (auto why = Open(st))
            st.error = "SVG pictures cannot be drawn: " + *why;
    }
    if (st.library)
        return &st.functions;
    error = st.error;
    return nullptr;
}

bool VectorLibraryIsOpen() {
    return State().library != nullptr;
}

void SetVectorLibraryNamesForTesting(std::vector<std::string> names) {
    LibraryState& st = State();
    st.names = std::move(names);
    if (!st.library) {
        st.tried = false;
        st.error.clear();
    }
}

} // namespace Engine::Detail
