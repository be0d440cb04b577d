#pragma once
// Private to the render module: the FreeType, HarfBuzz and Cairo objects behind a Font.

#include <cairo.h>
#include <hb.h>

#include <cstdint>

namespace Engine::Detail {

/// One face: HarfBuzz shapes at a scale of one design unit, Cairo draws through FreeType.
struct FontFace {
    hb_font_t* hbFont = nullptr; // scale = units per em, so positions come in design units
    cairo_font_face_t* cairoFace = nullptr;
    int unitsPerEm = 1000;
    int ascender = 0;   // design units above the baseline
    int descender = 0;  // design units below the baseline (positive)
    int lineHeight = 0; // design units from baseline to baseline
    bool bold = false;

    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    /// Pixels per design unit at `size` pixels per em.
    float Scale(float size) const { return size / static_cast<float>(unitsPerEm); }
};

} // namespace Engine::Detail
