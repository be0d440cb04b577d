#pragma once
// Private to the render module: an SVG document and its rasters, one per pixel size drawn.
// The document is parsed only when a raster has to be drawn (or its own size is not known from the
// raster cache), so pictures kept on disk never need the SVG library.

#include "engine/render/internal/raster_cache.h"
#include "engine/render/texture.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Detail {

struct VectorDocument {
    struct Raster {
        int width = 0, height = 0;
        cairo_surface_t* surface = nullptr;     // premultiplied, ready to draw
        std::shared_ptr<const Texture> texture; // straight copy, made when first asked for
        uint64_t lastUse = 0;
    };

    std::vector<uint8_t> source;  // the SVG's bytes, parsed at the first drawing that needs them
    ContentKey key;               // of `source`, for the raster cache
    void* handle = nullptr;       // the parsed document (RsvgHandle), or null; opaque to keep GLib out of callers
    bool drawFailed = false;      // the document could not be parsed for drawing (logged once)
    double width = 0, height = 0; // own size in pixels
    std::vector<Raster> rasters;
    uint64_t useClock = 0;

    VectorDocument() = default;
    VectorDocument(const VectorDocument&) = delete;
    VectorDocument& operator=(const VectorDocument&) = delete;
    ~VectorDocument();

    /// Parses `source` unless it has been; false, with `error`, when the SVG library cannot be
    /// opened or the document is refused.
    bool Parse(std::string& error);
    /// The raster at width × height (clamped to 1..kMaxTextureSide): kept, read from the raster
    /// cache, or drawn now (and stored there).
    Raster& RasterAt(int w, int h);
};

} // namespace Engine::Detail
