/*
 * Holds straight-alpha pixel images in plain byte vectors and converts them to and from the
 * premultiplied Cairo surfaces that drawing uses. A Texture keeps its vector at exactly width ×
 * height × bytes per pixel, and each change of the pixels raises a version number. Surface()
 * compares that number with the one stored beside its cached Cairo copy and converts again only
 * when they differ. In the other direction, a RenderTexture owns a Cairo surface, and its
 * ReadPixels turns a block of it back into straight bytes. Texture::ReadPixels reaches that path
 * through one global active pointer, so SetActive has to come first.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/math/checked_cast.h"
#include "engine/render/internal/pixel_convert.h"
#include "engine/render/internal/surfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Engine {
namespace {

bool ValidSize(int width, int height) {
    return width >= 0 && height >= 0 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

// Not owned: SetActive only stores the pointer, and the RenderTexture destructor resets it so that
// it does not dangle.
RenderTexture* gActiveRenderTexture = nullptr;

} // namespace

// ---- Texture --------------------------------------------------------------------------------

Texture::Texture() = default;

Texture::Texture(int width, int height, TextureFormat format) : format_(format) {
    if (!ValidSize(width, height)) {
        Log::Error("Texture: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is out of range; made an empty texture");
        // Both sides are zeroed before the allocation below, because a negative side cast to
        // size_t would ask for an enormous buffer.
        width = height = 0;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height * BytesPerPixel(format), 0);
}

Texture::~Texture() = default;

// The version is copied but the drawing surface is not, so the copy builds its own on the first
// Surface() call.
Texture::Texture(const Texture& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), version_(other.version_),
      pixels_(other.pixels_) {}

Texture& Texture::operator=(const Texture& other) {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        pixels_ = other.pixels_;
        // Raises this texture's own version instead of taking the other's: if both stood at 5,
        // taking it would make the new pixels look unchanged to whoever remembered 5.
        ++version_;
        surface_.reset();
    }
    return *this;
}

// Surface and version move together, so a cached surface that was current stays current and needs
// no new conversion.
Texture::Texture(Texture&& other) noexcept
    : width_(other.width_), height_(other.height_), format_(other.format_), version_(other.version_),
      pixels_(std::move(other.pixels_)), surface_(std::move(other.surface_)) {
    // A moved-from texture is a valid empty one.
    other.width_ = other.height_ = 0;
    other.pixels_.clear();
    ++other.version_;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        // Ends above both histories, so versions 3 and 7 give 8, and a number remembered from
        // either texture no longer matches.
        version_ = std::max(version_, other.version_) + 1;
        pixels_ = std::move(other.pixels_);
        surface_.reset();
        other.width_ = other.height_ = 0;
        other.pixels_.clear();
        // The source keeps its own surface here, unlike in the move constructor; the raised
        // version makes Surface() rebuild it for the now empty image.
        ++other.version_;
    }
    return *this;
}

RenderResult<Texture> Texture::FromPixels(int width, int height, TextureFormat format,
                                          std::vector<uint8_t> pixels) {
    if (!ValidSize(width, height)) {
        return RenderError{"Texture::FromPixels: size " + std::to_string(width) + " x " +
                           std::to_string(height) + " is out of range"};
    }
    // The exact match checked here is what lets the pixel accessors index the vector without
    // checking its size again.
    size_t expected = static_cast<size_t>(width) * height * BytesPerPixel(format);
    if (pixels.size() != expected) {
        return RenderError{"Texture::FromPixels: got " + std::to_string(pixels.size()) + " bytes, expected " +
                           std::to_string(expected)};
    }
    Texture t;
    t.width_ = width;
    t.height_ = height;
    t.format_ = format;
    t.pixels_ = std::move(pixels);
    return t;
}

std::span<uint8_t> Texture::MutablePixels() {
    // The version rises when the span is handed out, not when it is written. If Surface() runs in
    // between, it caches the old bytes under the new version, and later writes through the span
    // show only after Apply().
    ++version_;
    return pixels_;
}

std::array<uint8_t, 4> Texture::GetPixel32(int x, int y) const {
    // Must come before the clamps: with a side of 0 the upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (width_ == 0 || height_ == 0) {
        return {0, 0, 0, 0};
    }
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = pixels_.data() + static_cast<size_t>(y) * stride() + x * BytesPerPixel(format_);
    // For RGB24 the fourth byte belongs to the next pixel, or lies past the end of the buffer for
    // the last one, so it is not read.
    return {p[0], p[1], p[2], format_ == TextureFormat::RGBA32 ? p[3] : uint8_t{255}};
}

ColorRGBA Texture::GetPixel(int x, int y) const {
    auto p = GetPixel32(x, y);
    return ColorRGBA::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, ColorRGBA color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    auto bytes = color.ToBytes();
    uint8_t* p = pixels_.data() + static_cast<size_t>(y) * stride() + x * BytesPerPixel(format_);
    std::memcpy(p, bytes.data(), BytesPerPixel(format_));
    ++version_;
}

bool Texture::SetPixels(std::span<const uint8_t> bytes) {
    if (bytes.size() != pixels_.size()) {
        Log::Error("Texture::SetPixels: got " + std::to_string(bytes.size()) + " bytes for a texture of " +
                   std::to_string(pixels_.size()));
        return false;
    }
    // Copies in place without reallocating, so spans from MutablePixels stay valid.
    std::copy(bytes.begin(), bytes.end(), pixels_.begin());
    ++version_;
    return true;
}

void Texture::Fill(ColorRGBA color) {
    auto bytes = color.ToBytes();
    const int bpp = BytesPerPixel(format_);
    for (size_t i = 0; i < pixels_.size(); i += bpp) {
        std::memcpy(pixels_.data() + i, bytes.data(), bpp);
    }
    ++version_;
}

bool Texture::ReadPixels(Rect source, int destX, int destY) {
    RenderTexture* active = RenderTexture::GetActive();
    if (active == nullptr) {
        Log::Error("Texture::ReadPixels: no render texture is active");
        return false;
    }
    int sx = ClampedCast<int>(source.x, -kMaxTextureSide, kMaxTextureSide);
    int sy = ClampedCast<int>(source.y, -kMaxTextureSide, kMaxTextureSide);
    int w = ClampedCast<int>(source.width, 0, kMaxTextureSide),
        h = ClampedCast<int>(source.height, 0, kMaxTextureSide);
    // Cut the block so that it lies inside both the source image and this texture.
    if (sx < 0) {
        // Cutting the left edge shifts the target by the same amount: sx = -10, w = 50, destX = 5
        // become sx = 0, w = 40, destX = 15.
        w += sx, destX -= sx, sx = 0;
    }
    if (sy < 0) {
        h += sy, destY -= sy, sy = 0;
    }
    if (destX < 0) {
        // The mirror case: destX = -4 drops four columns and starts reading four further right, so
        // sx grows by 4.
        w += destX, sx -= destX, destX = 0;
    }
    if (destY < 0) {
        h += destY, sy -= destY, destY = 0;
    }
    w = std::min({w, active->width() - sx, width_ - destX});
    h = std::min({h, active->height() - sy, height_ - destY});
    // A block wholly outside either image counts as success and leaves the version alone.
    // Returning here also keeps the offset below inside the pixel vector.
    if (w <= 0 || h <= 0) {
        return true;
    }
    const size_t offset = static_cast<size_t>(destY) * stride() + destX * BytesPerPixel(format_);
    active->ReadPixels(format_, sx, sy, w, h, std::span<uint8_t>(pixels_).subspan(offset), stride());
    ++version_;
    return true;
}

void Texture::Apply() {
    ++version_;
}

std::vector<uint8_t> Texture::ConvertedPixels(TextureFormat format) const {
    // With two formats, getting past this test means the source is the other one, so the loops
    // below can fix their steps at 3 and 4 bytes.
    if (format == format_) {
        return pixels_;
    }
    const size_t count = static_cast<size_t>(width_) * height_;
    std::vector<uint8_t> out(count * BytesPerPixel(format));
    if (format == TextureFormat::RGB24) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(&out[3 * i], &pixels_[4 * i], 3);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(&out[4 * i], &pixels_[3 * i], 3);
            out[4 * i + 3] = 255;
        }
    }
    return out;
}

std::vector<uint8_t> Texture::TakePixels() {
    std::vector<uint8_t> out = std::move(pixels_);
    // A moved-from vector has unspecified contents, so it is cleared to agree with the 0 × 0 size.
    pixels_.clear();
    width_ = height_ = 0;
    surface_.reset();
    ++version_;
    return out;
}

Detail::TextureSurface& Texture::Surface() const {
    if (!surface_) {
        surface_ = std::make_unique<Detail::TextureSurface>();
    }
    // The TextureSurface object stays the same across rebuilds, but the Cairo pointer inside is
    // replaced, so a pointer kept from before a pixel change may be stale.
    if (surface_->surface == nullptr || surface_->version != version_) {
        if (surface_->surface != nullptr) {
            cairo_surface_destroy(surface_->surface);
        }
        // Cairo refuses 0 × 0 surfaces' data but accepts the surface; a 1 × 1 clear one keeps
        // every caller free of a null check.
        const int w = std::max(width_, 1), h = std::max(height_, 1);
        // Cairo's RGB24 also uses 32 bits per pixel, with the top byte unused, so rows differ in
        // length from the packed 3-byte source and the stride is asked from Cairo.
        const cairo_format_t cf = format_ == TextureFormat::RGBA32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        surface_->surface = cairo_image_surface_create(cf, w, h);
        cairo_surface_flush(surface_->surface);
        uint8_t* data = cairo_image_surface_get_data(surface_->surface);
        const int dstStride = cairo_image_surface_get_stride(surface_->surface);
        if (data != nullptr) {
            if (width_ > 0 && height_ > 0) {
                Detail::StraightToPremultiplied(pixels_.data(), stride(), width_, height_, format_, data,
                                                dstStride);
            } else {
                std::memset(data, 0, static_cast<size_t>(dstStride) * h);
            }
        }
        // Cairo requires this after direct writes to the image data, just as it requires the flush
        // before them.
        cairo_surface_mark_dirty(surface_->surface);
        surface_->version = version_;
    }
    return *surface_;
}

// ---- RenderTexture --------------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height) : surface_(std::make_unique<Detail::RenderSurface>()) {
    // Stricter than ValidSize: a side of 0 is refused too, and one bad side empties both.
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        Log::Error("RenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is out of range; made an empty render texture");
        width = height = 0;
    }
    width_ = width;
    height_ = height;
    // A 0 × 0 request still gets a real (1 × 1) surface so that painters never see null.
    surface_->surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
}

RenderTexture::~RenderTexture() {
    if (gActiveRenderTexture == this) {
        gActiveRenderTexture = nullptr;
    }
}

bool RenderTexture::ReadPixels(TextureFormat format, int x, int y, int w, int h, std::span<uint8_t> dest,
                               int destStride) const {
    // The origin is clamped first so that width_ - x and height_ - y cannot be negative as upper
    // bounds for w and h.
    x = std::clamp(x, 0, width_);
    y = std::clamp(y, 0, height_);
    w = std::clamp(w, 0, width_ - x);
    h = std::clamp(h, 0, height_ - y);
    if (w == 0 || h == 0) {
        return true;
    }
    // The last row needs only its own pixels, not a full stride. Texture::ReadPixels relies on
    // this: in a 4 × 4 RGBA32 texture, a 3 × 2 block at (1, 2) leaves 28 bytes after the offset,
    // and 16 + 12 = 28 fits where two full strides of 32 would not.
    const size_t need =
        static_cast<size_t>(h - 1) * destStride + static_cast<size_t>(w) * BytesPerPixel(format);
    if (destStride < w * BytesPerPixel(format) || dest.size() < need) {
        Log::Error("RenderTexture::ReadPixels: destination of " + std::to_string(dest.size()) +
                   " bytes is too small");
        return false;
    }
    const uint8_t* data = surface_->Data();
    const int srcStride = surface_->Stride();
    Detail::PremultipliedToStraight(data + static_cast<size_t>(y) * srcStride + 4 * x, srcStride, w, h,
                                    format, dest.data(), destStride);
    return true;
}

std::vector<uint8_t> RenderTexture::ReadPixels(TextureFormat format) const {
    const int rowBytes = width_ * BytesPerPixel(format);
    std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * height_);
    ReadPixels(format, 0, 0, width_, height_, out, rowBytes);
    return out;
}

Texture RenderTexture::ToTexture(TextureFormat format) const {
    auto result = Texture::FromPixels(width_, height_, format, ReadPixels(format));
    return result ? std::move(result).value() : Texture();
}

ColorRGBA RenderTexture::GetPixel(int x, int y) const {
    // ReadPixels would clamp an outside position to an empty block and write nothing, leaving p
    // uninitialised.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return ColorRGBA::Clear();
    }
    uint8_t p[4];
    ReadPixels(TextureFormat::RGBA32, x, y, 1, 1, p, 4);
    return ColorRGBA::FromBytes(p[0], p[1], p[2], p[3]);
}

bool RenderTexture::IsOpaque() const {
    return Detail::AllOpaque(surface_->Data(), surface_->Stride(), width_, height_);
}

const uint8_t* RenderTexture::PremultipliedRows() const {
    return surface_ && surface_->surface ? surface_->Data() : nullptr;
}

int RenderTexture::Stride() const {
    return surface_ && surface_->surface ? surface_->Stride() : 0;
}

RenderTexture* RenderTexture::GetActive() {
    return gActiveRenderTexture;
}

void RenderTexture::SetActive(RenderTexture* texture) {
    gActiveRenderTexture = texture;
}

} // namespace Engine
