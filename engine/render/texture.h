#pragma once
// Pixel images in memory (Texture) and images that the painter draws into (RenderTexture).
// Pixel rows are stored top row first; (0, 0) is the top-left pixel.

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

namespace Detail {
struct TextureSurface;
struct RenderSurface;
} // namespace Detail

/// Byte layout of a texture's pixels: RGBA32 is R, G, B, A bytes (straight alpha); RGB24 is R, G, B.
enum class TextureFormat { RGBA32, RGB24 };

/// Bytes per pixel of `format` (4 or 3).
constexpr int BytesPerPixel(TextureFormat format) {
    return format == TextureFormat::RGBA32 ? 4 : 3;
}

/// The largest width or height a texture may have; larger requests fail instead of allocating.
inline constexpr int kMaxTextureSide = 16384;

/// A CPU-side image of straight-alpha bytes, top row first; copies are deep.
class Texture {
public:
    /// An empty 0 × 0 texture.
    Texture();
    /// A width × height texture of transparent black; sizes outside 0..kMaxTextureSide become 0.
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture();
    /// Copies the pixels (not the drawing cache).
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);
    /// Takes the pixels; the moved-from texture is empty.
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;

    /// Adopts `pixels` (width × height × bytes per pixel, top row first); fails on a size mismatch.
    static RenderResult<Texture> FromPixels(int width, int height, TextureFormat format,
                                            std::vector<uint8_t> pixels);

    /// Width in pixels.
    int width() const { return width_; }
    /// Height in pixels.
    int height() const { return height_; }
    /// The byte layout of the pixels.
    TextureFormat format() const { return format_; }
    /// Bytes per row (width × bytes per pixel; rows are packed).
    int stride() const { return width_ * BytesPerPixel(format_); }
    /// The pixel bytes, top row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// Writable pixel bytes; the texture counts as changed (drawing caches refresh).
    std::span<uint8_t> MutablePixels();
    /// Grows on every change of the pixels; drawing caches compare it.
    uint64_t version() const { return version_; }

    /// The colour at (x, y), y from the top; coordinates are clamped to the texture, an empty one gives
    /// clear.
    ColorRGBA GetPixel(int x, int y) const;
    /// The RGBA bytes at (x, y) (alpha 255 for RGB24), clamped like GetPixel.
    std::array<uint8_t, 4> GetPixel32(int x, int y) const;
    /// Sets one pixel; coordinates outside the texture are ignored.
    void SetPixel(int x, int y, ColorRGBA color);
    /// Replaces all pixels with bytes of this texture's format and size; false (logged) on a size mismatch.
    bool SetPixels(std::span<const uint8_t> bytes);
    /// Fills every pixel with one colour.
    void Fill(ColorRGBA color);

    /// Copies `source` (pixels, y from the top) of the active render texture to (destX, destY) here.
    /// False (logged) when no render texture is active; the part outside either image is skipped.
    bool ReadPixels(Rect source, int destX, int destY);
    /// Marks the pixels as changed; pixel writes already do this, so it only matters after
    /// writes through a span that was taken earlier.
    void Apply();

    /// The pixels converted to `format` (a copy; RGB24 → RGBA32 gives alpha 255, the reverse drops it).
    std::vector<uint8_t> ConvertedPixels(TextureFormat format) const;
    /// Hands the pixel bytes over without copying them; the texture is left empty (0 × 0).
    std::vector<uint8_t> TakePixels();

    /// Premultiplied drawing surface of this texture, kept until the pixels change (painter use).
    Detail::TextureSurface& Surface() const;

private:
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    uint64_t version_ = 1;
    std::vector<uint8_t> pixels_;
    mutable std::unique_ptr<Detail::TextureSurface> surface_;
};

/// An image the painter draws into, premultiplied internally; reads back as straight RGBA or RGB.
/// Not copyable or movable: the active slot and painters point at it.
class RenderTexture {
public:
    /// A width × height render texture of transparent black; bad sizes give 0 × 0 and log an error.
    RenderTexture(int width, int height);
    /// Clears the active slot if it points here.
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    /// Width in pixels (0 for a refused size).
    int width() const { return width_; }
    /// Height in pixels (0 for a refused size).
    int height() const { return height_; }

    /// All pixels as straight-alpha bytes of `format`, top row first (RGB24 drops alpha).
    std::vector<uint8_t> ReadPixels(TextureFormat format) const;
    /// Writes the `source` rectangle (clamped to the image) as straight bytes of `format` into
    /// `dest`, whose rows are `destStride` bytes apart; false when `dest` is too small.
    bool ReadPixels(TextureFormat format, int x, int y, int w, int h, std::span<uint8_t> dest,
                    int destStride) const;
    /// A new texture holding all pixels in `format`.
    Texture ToTexture(TextureFormat format = TextureFormat::RGBA32) const;
    /// The straight colour at (x, y), y from the top; clear outside the image.
    ColorRGBA GetPixel(int x, int y) const;
    /// True when every pixel has alpha 255.
    bool IsOpaque() const;

    /// The render texture that Texture::ReadPixels reads from, or null.
    static RenderTexture* GetActive();
    /// Makes `texture` (may be null) the active one.
    static void SetActive(RenderTexture* texture);

    /// The pixel rows as drawn, pending drawing flushed: premultiplied ARGB32 (native-endian 32-bit
    /// words), `Stride()` bytes apart, top row first; valid until the next drawing or resize.
    const uint8_t* PremultipliedRows() const;
    /// Bytes from one row of PremultipliedRows to the next.
    int Stride() const;

    /// The drawing surface (painter use).
    Detail::RenderSurface& Surface() const { return *surface_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Detail::RenderSurface> surface_;
};

} // namespace Engine
