#pragma once
// Private to the render module: an SVG picture that holds only plain polygons with solid fills and
// strokes, read into outlines the painter fills and strokes itself. A turned picture is then drawn
// as paths at its angle instead of resampling its upright raster pixel by pixel over the whole
// turned bounding box. Anything else the picture holds (paths, groups, gradients, text, styles,
// transforms, shapes reaching outside the view box) makes the reader decline, and the picture keeps
// the raster path alone.

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine::Detail {

struct PlainShape {
    enum class Join : unsigned char { Miter, Round, Bevel };
    enum class Cap : unsigned char { Butt, Round, Square };

    std::vector<Vec2> points; // document units, closed
    bool evenOdd = false;     // fill rule; non-zero otherwise
    bool filled = true;
    ColorRGBA fill = ColorRGBA::Black(); // straight colour; alpha is fill-opacity × opacity
    bool stroked = false;
    ColorRGBA stroke = ColorRGBA::Black(); // alpha is stroke-opacity × opacity
    float strokeWidth = 1;
    Join join = Join::Miter;
    Cap cap = Cap::Butt;
    float miterLimit = 4;
    std::vector<double> dashes; // even count, all ≥ 0, some > 0; empty for a solid line
    float dashOffset = 0;
    float reach = 0; // how far paint reaches past the points (half the stroke, miters, caps), document units
};

/// The id under which a picture's turned rasters are kept; given at first use, its rasters dropped
/// with it. A copy gets an id of its own.
class RasterOwner {
public:
    RasterOwner() = default;
    RasterOwner(const RasterOwner&) {}
    RasterOwner& operator=(const RasterOwner&) { return *this; }
    ~RasterOwner();
    uint64_t id() const;

private:
    mutable uint64_t id_ = 0;
};

struct PlainShapes {
    double width = 0, height = 0; // own size in pixels (96 DPI), as the raster path reads it
    Rect viewBox;                 // document units shown over the own size (centred, aspect kept)
    std::vector<PlainShape> shapes;
    RasterOwner rasters;

    /// Number of paint operations (a fill or a stroke each) a drawing makes.
    int PaintCount() const;
};

/// Reads `svg` when it is such a plain picture; nullopt otherwise (the caller keeps the raster path).
/// A polygon with an opacity of its own that both fills and strokes is declined too: its stroke
/// would have to be blended over its fill in a layer of its own.
std::optional<PlainShapes> ReadPlainShapes(std::string_view svg);

} // namespace Engine::Detail
