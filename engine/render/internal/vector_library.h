#pragma once
// Private to the render module: the SVG library, opened when the first SVG has to be parsed or
// drawn rather than linked, so a start whose pictures all come from the raster cache never loads
// it. Its functions are bound by name through Engine::SharedLibrary; only the header's types are
// used at build time.

#include <librsvg/rsvg.h>

#include <string>
#include <vector>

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
    /// True once the library has been opened in this process.
    static bool IsOpen();
    /// Tests: the sonames tried at the next opening (the installed one by default), and forgets an
    /// opening that failed so the next Get tries again. A library already open stays open.
    static void SetNamesForTesting(std::vector<std::string> names);
};

} // namespace Engine::Detail
