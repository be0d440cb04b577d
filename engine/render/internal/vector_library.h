#pragma once
// Private to the render module: the SVG library, opened when the first SVG has to be parsed or
// drawn rather than linked, so a start whose pictures all come from the raster cache never loads
// it. Its functions are bound by name through Engine::SharedLibrary; only the header's types are
// used at build time.

#include "engine/render/internal/vector_library_state.h"

#include <librsvg/rsvg.h>

#include <string>

namespace Engine::Detail {

struct VectorLibrary {
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_set_dpi) setDpi = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

    /// The library with every function bound, opened at the first call; null when it cannot be
    /// opened or lacks a function, with `error` saying why (the same message on every call).
    static const VectorLibrary* Get(std::string& error);
};

} // namespace Engine::Detail
