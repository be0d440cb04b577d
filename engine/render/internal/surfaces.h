#pragma once
// Private to the render module: the Cairo surfaces behind Texture and RenderTexture.

#include <cairo.h>

#include <cstdint>

namespace Engine::Detail {

/// A premultiplied copy of a texture's pixels, rebuilt when the texture's version changes.
struct TextureSurface {
    cairo_surface_t* surface = nullptr;
    uint64_t version = 0;

    TextureSurface() = default;
    TextureSurface(const TextureSurface&) = delete;
    TextureSurface& operator=(const TextureSurface&) = delete;
    ~TextureSurface() {
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
};

/// The ARGB32 image surface a render texture draws into; never null once constructed.
struct RenderSurface {
    cairo_surface_t* surface = nullptr;

    RenderSurface() = default;
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;
    ~RenderSurface() {
        if (surface != nullptr) {
            cairo_surface_destroy(surface);
        }
    }
    /// Pixel rows after pending drawing has been flushed.
    const uint8_t* Data() const {
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface);
    }
    int Stride() const { return cairo_image_surface_get_stride(surface); }
};

} // namespace Engine::Detail
