#pragma once
// Sprites: a rectangle of a texture with a pivot and a scale, or a vector picture (SVG) that is
// rasterised at the pixel size it is drawn at and kept per size.

#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "engine/render/result.h"
#include "engine/render/texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Engine {

namespace Detail {
struct VectorDocument;
struct PlainShapes;
} // namespace Detail

/// The 9-slice border of a sprite in its own pixels: the parts that keep their size when stretched.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;

    /// True when no side has a border.
    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

/// How a sprite is made from its picture; each field's default is the usual choice.
struct SpriteDef {
    Rect rect{};            // texture pixels, y from the top; an empty rect means the whole picture
    Vec2 pivot{0.5f, 0.5f}; // 0..1 of the rect, (0, 0) bottom-left as in the scene's y-up world
    float pixelsPerUnit = 100;
    SpriteBorder border{};
    std::string name;
};

/// A picture for sprite displays and UI images; shared by reference between all who show it.
class Sprite {
public:
    /// A sprite over `texture` (null gives an empty 0 × 0 sprite); the rect is clamped to the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, const SpriteDef& def = {});
    /// Decodes PNG (or JPEG) bytes into a bitmap sprite.
    static RenderResult<std::shared_ptr<Sprite>> FromImageBytes(std::span<const uint8_t> bytes,
                                                                const SpriteDef& def = {});
    /// Loads a PNG or JPEG file into a bitmap sprite.
    static RenderResult<std::shared_ptr<Sprite>> FromImageFile(const std::string& path,
                                                               const SpriteDef& def = {});
    /// Parses SVG bytes into a vector sprite whose own size is the document's size at 96 DPI.
    static RenderResult<std::shared_ptr<Sprite>> FromSvg(std::span<const uint8_t> bytes,
                                                         const SpriteDef& def = {});
    /// Loads an SVG file into a vector sprite.
    static RenderResult<std::shared_ptr<Sprite>> FromSvgFile(const std::string& path,
                                                             const SpriteDef& def = {});
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    /// The name given in the definition (may be empty).
    const std::string& name() const { return name_; }
    /// The sprite's rectangle in its texture's pixels (y from the top); (0, 0, own size) for SVG.
    Rect rect() const { return rect_; }
    /// The pivot, 0..1 of the rectangle, (0, 0) bottom-left.
    Vec2 pivot() const { return pivot_; }
    /// Sprite pixels per world unit.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The 9-slice border in sprite pixels.
    const SpriteBorder& border() const { return border_; }
    /// The sprite's own pixel size (its rectangle's size).
    Vec2 PixelSize() const { return {rect_.width, rect_.height}; }
    /// True for an SVG sprite.
    bool isVector() const { return vector_ != nullptr; }

    /// The bitmap's texture, or for SVG the raster at the own size (rounded to whole pixels).
    std::shared_ptr<const Texture> texture() const;
    /// The picture at width × height pixels: an SVG is rasterised (and kept for that size); a bitmap
    /// returns its texture whatever the size asked for.
    std::shared_ptr<const Texture> RasterAt(int width, int height) const;
    /// Number of SVG rasters kept (at most kMaxVectorRasters; least recently used go first).
    size_t cachedRasterCount() const;

    /// Most SVG raster sizes kept per sprite.
    static constexpr size_t kMaxVectorRasters = 6;

    /// The SVG document, or null for a bitmap (painter use).
    Detail::VectorDocument* vectorDocument() const { return vector_.get(); }
    /// The SVG's polygons when plain polygons with solid paint are all it holds, else null (painter
    /// use: a turned picture is drawn from them as paths).
    const Detail::PlainShapes* plainShapes() const { return shapes_.get(); }

private:
    Sprite() = default;
    std::string name_;
    Rect rect_{};
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100;
    SpriteBorder border_{};
    std::shared_ptr<const Texture> texture_;
    std::unique_ptr<Detail::VectorDocument> vector_;
    std::unique_ptr<const Detail::PlainShapes> shapes_;
};

} // namespace Engine
