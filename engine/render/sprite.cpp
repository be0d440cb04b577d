/*
 * Builds sprites from bitmaps or SVG documents and hands out the texture to draw. A bitmap sprite
 * keeps one texture and a clamped rectangle of it; a vector sprite keeps a parsed document whose
 * pictures are drawn with librsvg and cairo at the size asked for. Sprite::RasterAt takes a
 * surface from the document's small per-size cache and turns it into a texture on first use.
 * Whether vector_ is set decides which path a sprite takes. Bad input comes back as a RenderError,
 * and the file loaders add the path to it.
 */
#include "engine/render/sprite.h"

#include "engine/core/log.h"
#include "engine/math/checked_cast.h"
#include "engine/render/image_codec.h"
#include "engine/render/internal/pixel_convert.h"
#include "engine/render/internal/plain_shapes.h"
#include "engine/render/internal/vector_document.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace Engine {
namespace {

// CSS counts 96 pixels to the inch, so a document 1in wide comes out 96 pixels wide.
constexpr double kSvgDpi = 96.0;

// Logs the message and returns it as an error, so callers of FromSvg need not log it again.
RenderError Fail(std::string message) {
    Log::Error(message);
    return RenderError{std::move(message)};
}

// Sprites are whole in themselves: an SVG may point inside itself ("#id") and hold data: URLs, but
// never name another file or address (a path, "file:", "http:", XInclude) and never declare
// entities, so a picture cannot read anything outside the assets folder. The check is on the
// text as written and conservative: a reference written with escapes counts as external too.
std::optional<std::string> ExternalReference(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto internal = [](std::string_view value) {
        return value.empty() || value.front() == '#' || value.starts_with("data:");
    };
    if (text.find("<!ENTITY") != std::string_view::npos)
        return std::string("an entity declaration");
    // href="…", xlink:href='…' and any attribute ending in "href".
    for (size_t at = text.find("href"); at != std::string_view::npos; at = text.find("href", at + 4)) {
        // From here the scan steps over spaces, "=" and spaces again to reach the quoted value:
        // `href = "a.png"` yields a.png, which is external.
        size_t i = at + 4;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        // The word "href" without "=" is ordinary text or a longer name; the search goes on after
        // it.
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            continue;
        const char quote = text[i++];
        // With no closing quote the value runs to the end of the text, so the start of it is still
        // checked.
        const size_t end = text.find(quote, i);
        std::string_view value =
            text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        while (!value.empty() && isSpace(value.front()))
            value.remove_prefix(1);
        // At most 80 bytes of the reference go into the message, which keeps a huge value out of
        // the log.
        if (!internal(value))
            return "the reference \"" + std::string(value.substr(0, 80)) + "\"";
    }
    // url(…) in style sheets and presentation attributes.
    for (size_t at = text.find("url("); at != std::string_view::npos; at = text.find("url(", at + 4)) {
        // Leading spaces and quotes are dropped first: url("#a") leaves a value starting with "#",
        // which is internal. A missing ")" makes find return npos, and substr then takes the rest
        // of the text.
        std::string_view value = text.substr(at + 4);
        while (!value.empty() && (isSpace(value.front()) || value.front() == '"' || value.front() == '\''))
            value.remove_prefix(1);
        if (!internal(value.substr(0, value.find(')'))))
            return "the reference url(" +
                   std::string(value.substr(0, std::min<size_t>(80, value.find(')')))) + ")";
    }
    if (text.find("@import") != std::string_view::npos)
        return std::string("a style sheet import");
    return std::nullopt;
}

// Casts the stored pointer back to the type FromSvg got from librsvg.
RsvgHandle* Handle(const Detail::VectorDocument& doc) {
    return static_cast<RsvgHandle*>(doc.handle);
}

// Own size of the document: its width and height if it gives them in absolute units, else
// its view box; a document with neither counts as 100 × 100.
void ReadOwnSize(RsvgHandle* handle, double& w, double& h) {
    // librsvg converts units such as mm or in by the handle's DPI, so the DPI must be set before
    // this call. The function always leaves w and h above zero, which the divisions in
    // VectorDocument::RasterAt rely on.
    w = h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0) {
        return;
    }
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &viewBox);
    // A document with only viewBox="0 0 24 12" gets the own size 24 × 12.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        w = viewBox.width;
        h = viewBox.height;
        return;
    }
    w = h = 100;
}

// Fills the sprite's fields from the definition, with `full` as the picture's size. The rectangle
// is cut to the picture: on 64 × 64, a rect at (50, -10) sized 30 × 20 becomes x 50..64, y 0..10,
// so 14 × 10. One that lies wholly outside ends with a zero side.
void ApplyDef(const SpriteDef& def, Rect& rect, Vec2& pivot, float& ppu, SpriteBorder& border,
              std::string& name, Vec2 full) {
    Rect r = def.rect;
    if (r.width <= 0 || r.height <= 0) {
        r = Rect{0, 0, full.x, full.y};
    }
    const float x0 = std::clamp(r.x, 0.0f, full.x), y0 = std::clamp(r.y, 0.0f, full.y);
    // The lower bound is x0 or y0, not 0, so the far edge cannot fall before the near one.
    const float x1 = std::clamp(r.x + r.width, x0, full.x), y1 = std::clamp(r.y + r.height, y0, full.y);
    rect = Rect::MinMaxRect(x0, y0, x1, y1);
    pivot = def.pivot;
    // Zero or negative scales fall back to 100.
    ppu = def.pixelsPerUnit > 0 ? def.pixelsPerUnit : 100.0f;
    border = def.border;
    name = def.name;
}

} // namespace

// ---- VectorDocument -------------------------------------------------------------------------

Detail::VectorDocument::~VectorDocument() {
    // Surfaces are raw cairo references that the Raster entries do not release themselves.
    // Textures already handed out hold their own pixels and outlive this.
    for (Raster& r : rasters) {
        cairo_surface_destroy(r.surface);
    }
    if (handle != nullptr) {
        g_object_unref(Handle(*this));
    }
}

// Returns the raster for a size, drawing it on a miss and dropping the least recently used one
// when the cache is full. The reference points into `rasters`, so it holds only until the next
// call that misses, which may erase or reallocate entries.
Detail::VectorDocument::Raster& Detail::VectorDocument::RasterAt(int w, int h) {
    w = std::clamp(w, 1, kMaxTextureSide);
    h = std::clamp(h, 1, kMaxTextureSide);
    // A counter rather than a clock: the entry with the lowest lastUse is the one untouched for
    // longest.
    ++useClock;
    for (Raster& r : rasters) {
        if (r.width == w && r.height == h) {
            r.lastUse = useClock;
            return r;
        }
    }
    // Room is made before the new entry is added, so the count never passes kMaxVectorRasters.
    if (rasters.size() >= Sprite::kMaxVectorRasters) {
        auto oldest = std::min_element(rasters.begin(), rasters.end(), [](const Raster& a, const Raster& b) {
            return a.lastUse < b.lastUse;
        });
        cairo_surface_destroy(oldest->surface);
        rasters.erase(oldest);
    }
    Raster r;
    r.width = w;
    r.height = h;
    r.lastUse = useClock;
    r.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(r.surface);
    // The whole document is scaled into the raster, so a sprite drawn with another aspect ratio
    // than its own stretches like a bitmap would.
    cairo_scale(cr, w / width, h / height);
    // The viewport is in document units because the scale is already set: a 24 × 12 document in a
    // 48 × 48 raster is scaled by 2 across and 4 down.
    RsvgRectangle viewport{0, 0, width, height};
    GError* error = nullptr;
    // A failed drawing is logged but its surface is still cached, so the same size is not tried
    // again while the entry lives.
    if (!rsvg_handle_render_document(Handle(*this), cr, &viewport, &error)) {
        Log::Error(std::string("Sprite: SVG drawing failed: ") +
                   (error != nullptr ? error->message : "unknown"));
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, as Sprite::RasterAt does.
    cairo_surface_flush(r.surface);
    rasters.push_back(r);
    return rasters.back();
}

// ---- Sprite ---------------------------------------------------------------------------------

Sprite::~Sprite() = default;

// Cannot fail: a null texture is replaced by an empty one, so texture_ is set on every bitmap
// sprite.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, const SpriteDef& def) {
    std::shared_ptr<Sprite> sprite(new Sprite());
    if (!texture) {
        texture = std::make_shared<const Texture>();
    }
    const Vec2 full{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    ApplyDef(def, sprite->rect_, sprite->pivot_, sprite->pixelsPerUnit_, sprite->border_, sprite->name_,
             full);
    sprite->texture_ = std::move(texture);
    return sprite;
}

RenderResult<std::shared_ptr<Sprite>> Sprite::FromImageBytes(std::span<const uint8_t> bytes,
                                                             const SpriteDef& def) {
    auto texture = DecodeImage(bytes);
    // Decoding errors get a prefix and are returned, not logged here.
    if (!texture) {
        return RenderError{"Sprite: " + texture.error()};
    }
    return Create(std::make_shared<const Texture>(std::move(texture).value()), def);
}

RenderResult<std::shared_ptr<Sprite>> Sprite::FromImageFile(const std::string& path, const SpriteDef& def) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) {
        return RenderError{"Sprite: " + bytes.error()};
    }
    auto sprite = FromImageBytes(*bytes, def);
    if (!sprite) {
        return RenderError{sprite.error() + " (file '" + path + "')"};
    }
    return sprite;
}

// Checks the text for outside references, parses it, reads its own size and only then builds the
// sprite. No raster is drawn until one is asked for.
RenderResult<std::shared_ptr<Sprite>> Sprite::FromSvg(std::span<const uint8_t> bytes, const SpriteDef& def) {
    if (bytes.empty()) {
        return Fail("Sprite: no SVG bytes");
    }
    // This runs on the raw bytes before librsvg sees them, so a refused document is never parsed.
    if (auto reference =
            ExternalReference(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        return Fail("Sprite: the SVG names something outside itself (" + *reference +
                    "); a sprite may read nothing outside the assets folder");
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (handle == nullptr) {
        std::string message = "Sprite: bad SVG: ";
        message += error != nullptr ? error->message : "unknown error";
        if (error != nullptr) {
            g_error_free(error);
        }
        return Fail(message);
    }
    rsvg_handle_set_dpi(handle, kSvgDpi);
    // From here the document owns the handle, and the early return below releases it through the
    // destructor.
    auto doc = std::make_unique<Detail::VectorDocument>();
    doc->handle = handle;
    ReadOwnSize(handle, doc->width, doc->height);
    // Written as a negated "fits" so that a NaN size is refused too.
    if (!(doc->width <= kMaxTextureSide && doc->height <= kMaxTextureSide)) {
        return Fail("Sprite: the SVG's own size (" + std::to_string(doc->width) + " × " +
                    std::to_string(doc->height) + ") is beyond " + std::to_string(kMaxTextureSide) +
                    " pixels a side");
    }

    std::shared_ptr<Sprite> sprite(new Sprite());
    const Vec2 full{static_cast<float>(doc->width), static_cast<float>(doc->height)};
    // A rectangle in the definition has no effect on an SVG; an emptied one makes ApplyDef take
    // the whole document. Pivot, scale, border and name still apply.
    SpriteDef whole = def;
    whole.rect = Rect{};
    ApplyDef(whole, sprite->rect_, sprite->pivot_, sprite->pixelsPerUnit_, sprite->border_, sprite->name_,
             full);
    // Plain polygons are also kept as outlines when they give the same own size, for turned drawing.
    if (auto shapes = Detail::ReadPlainShapes(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        shapes && std::abs(shapes->width - doc->width) < 1e-6 && std::abs(shapes->height - doc->height) < 1e-6) {
        sprite->shapes_ = std::make_unique<const Detail::PlainShapes>(std::move(*shapes));
    }
    // Moved last, since the size comparison above still reads `doc`.
    sprite->vector_ = std::move(doc);
    return sprite;
}

RenderResult<std::shared_ptr<Sprite>> Sprite::FromSvgFile(const std::string& path, const SpriteDef& def) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) {
        return RenderError{"Sprite: " + bytes.error()};
    }
    auto sprite = FromSvg(*bytes, def);
    if (!sprite) {
        return RenderError{sprite.error() + " (file '" + path + "')"};
    }
    return sprite;
}

// For an SVG, 100.4 × 50.5 rounds to 100 × 51. A side that rounds to 0 is raised to 1 by
// VectorDocument::RasterAt.
std::shared_ptr<const Texture> Sprite::texture() const {
    if (!vector_) {
        return texture_;
    }
    return RasterAt(ClampedCast<int>(std::round(rect_.width), 0, kMaxTextureSide),
                    ClampedCast<int>(std::round(rect_.height), 0, kMaxTextureSide));
}

std::shared_ptr<const Texture> Sprite::RasterAt(int width, int height) const {
    if (!vector_) {
        return texture_;
    }
    Detail::VectorDocument::Raster& r = vector_->RasterAt(width, height);
    // The texture is made once per cached raster. Callers share ownership, so one they hold stays
    // valid after its raster is evicted.
    if (!r.texture) {
        // The raster's own width and height are used, not the arguments, because the document may
        // have clamped them.
        auto t = std::make_shared<Texture>(r.width, r.height, TextureFormat::RGBA32);
        auto pixels = t->MutablePixels();
        // Cairo's ARGB32 pixels are premultiplied by alpha while the texture wants straight alpha.
        // Both strides are passed because rows may be padded.
        Detail::PremultipliedToStraight(cairo_image_surface_get_data(r.surface),
                                        cairo_image_surface_get_stride(r.surface), r.width, r.height,
                                        TextureFormat::RGBA32, pixels.data(), t->stride());
        r.texture = std::move(t);
    }
    return r.texture;
}

size_t Sprite::cachedRasterCount() const {
    return vector_ ? vector_->rasters.size() : 0;
}

} // namespace Engine
