#pragma once
// Private to the render module: an SVG document and its rasters, one per pixel size drawn.

#include "engine/render/texture.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Detail {

struct VectorDocument {
    struct Raster {
        int width = 0, height = 0;
        cairo_surface_t* surface = nullptr;     // premultiplied, ready to draw
        std::shared_ptr<const Texture> texture; // straight copy, made when first asked for
        uint64_t lastUse = 0;
    };

    void* handle = nullptr;       // the parsed document (RsvgHandle); opaque here to keep GLib out of callers
    double width = 0, height = 0; // own size in pixels
    std::vector<Raster> rasters;
    uint64_t useClock = 0;

    VectorDocument() = default;
    VectorDocument(const VectorDocument&) = delete;
    VectorDocument& operator=(const VectorDocument&) = delete;
    ~VectorDocument();

    /// The raster at width × height (clamped to 1..kMaxTextureSide), drawn now if not kept yet.
    Raster& RasterAt(int w, int h);
};

} // namespace Engine::Detail
