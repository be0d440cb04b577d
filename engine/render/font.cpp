/*
 * Turns font file bytes into faces that can be measured and drawn, and keeps them in a registry by
 * name. Loading puts the bytes in one heap block, opens a FreeType face over them and hands the
 * block to HarfBuzz for measuring and to Cairo for drawing, which release it through a shared
 * count. Metrics stay in design units and are scaled at each query. The registry loads the system
 * fonts at the first lookup that misses, and empties the layout cache whenever its fonts change.
 */
#include "engine/render/font.h"

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/internal/font_face.h"
#include "engine/render/text_layout.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

namespace Engine {
namespace {

RenderError Fail(std::string message) {
    Log::Error(message);
    return RenderError{std::move(message)};
}

// NOTE: the library is never closed: Cairo keeps faces in its own caches past any of our
// destructors, and FT_Done_Face needs the library alive.
FT_Library FreeTypeLibrary() {
    // Runs once, at first use; a failed start is kept as null, so later loads fail at once instead
    // of trying again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            Log::Error("Font: FreeType could not be started");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

} // namespace

// The font file's bytes (given, or the file mapped) and the FreeType face made over them;
// HarfBuzz and Cairo each hold one reference, so the bytes live exactly as long as the last user.
struct Detail::FontFileBytes {
    std::vector<uint8_t> given;
    MappedFile mapped;
    std::span<const uint8_t> bytes;
    FT_Face ftFace = nullptr;
    // Stays 0 while FromFileBytes is the sole owner, so its early failures delete the struct
    // directly instead of counting down.
    int refs = 0;
};

namespace {

using FaceData = Detail::FontFileBytes;

// Serves as the destroy callback of both libraries, hence the void pointer. The face is closed
// before the bytes are deleted because FreeType reads from them in place.
void ReleaseFaceData(void* p) {
    auto* data = static_cast<FaceData*>(p);
    if (--data->refs == 0) {
        if (data->ftFace != nullptr) {
            FT_Done_Face(data->ftFace);
        }
        delete data;
    }
}

// Cairo tells user data apart by the address of the key, so only its identity matters, not its
// content.
const cairo_user_data_key_t kFaceDataKey{};

struct SystemFont {
    std::string_view name;
    const char* path;
};

// Table order is registration order, so it also sets which of these fonts FallbackFor tries first.
constexpr std::array<SystemFont, 4> kSystemFonts{{
    {kDefaultFontName, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {kDefaultBoldFontName, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {kArabicFontName, "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
    {kArabicBoldFontName, "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"},
}};

} // namespace

Detail::FontFace::~FontFace() {
    if (cairoFace != nullptr) {
        cairo_font_face_destroy(cairoFace);
    }
    if (hbFont != nullptr) {
        hb_font_destroy(hbFont);
    }
}

// ---- Font -----------------------------------------------------------------------------------

RenderResult<std::shared_ptr<Font>> Font::FromFile(const std::string& path, std::string name) {
    auto mapped = MappedFile::Map(path, FileKind::Font);
    if (!mapped) {
        return Fail("Font: cannot load '" + name + "': '" + path + "' " + mapped.error());
    }
    auto* data = new FaceData{};
    data->mapped = std::move(mapped).value();
    // The view is taken after the move, from the mapping in its final place inside the heap block.
    data->bytes = data->mapped.bytes();
    // FromFileBytes owns the block from here on, on failure too, so it must not be deleted here.
    auto font = FromFileBytes(data, name);
    if (!font) {
        return RenderError{font.error() + " (file '" + path + "')"};
    }
    return font;
}

RenderResult<std::shared_ptr<Font>> Font::FromBytes(std::vector<uint8_t> bytes, std::string name) {
    if (bytes.empty()) {
        return Fail("Font: '" + name + "' has no bytes");
    }
    auto* data = new FaceData{};
    data->given = std::move(bytes);
    data->bytes = data->given;
    return FromFileBytes(data, std::move(name));
}

RenderResult<std::shared_ptr<Font>> Font::FromFileBytes(Detail::FontFileBytes* data, std::string name) {
    FT_Library lib = FreeTypeLibrary();
    if (lib == nullptr) {
        delete data;
        return Fail("Font: cannot load '" + name + "' without FreeType");
    }
    if (FT_New_Memory_Face(lib, data->bytes.data(), static_cast<FT_Long>(data->bytes.size()), 0,
                           &data->ftFace) != 0 ||
        !FT_IS_SCALABLE(data->ftFace)) {
        // A bitmap-only font opens without error and fails just the scalable test, so its face
        // must be closed before its bytes go.
        if (data->ftFace != nullptr) {
            FT_Done_Face(data->ftFace);
        }
        delete data;
        return Fail("Font: '" + name + "' is not a scalable font file");
    }

    std::shared_ptr<Font> font(new Font());
    font->name_ = std::move(name);
    font->face_ = std::make_unique<Detail::FontFace>();
    Detail::FontFace& face = *font->face_;
    FT_Face ft = data->ftFace;
    face.unitsPerEm = std::max<int>(1, ft->units_per_EM);
    face.ascender = ft->ascender;
    face.descender = -ft->descender;
    // Never less than the full glyph extent: with ascender 1900, descender -500 and height 2300,
    // the result is 2400, so lines do not overlap.
    face.lineHeight = std::max<int>(ft->height, ft->ascender - ft->descender);
    face.bold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;

    // One count each for the HarfBuzz blob and the Cairo face, set before either gets the callback
    // that counts down.
    data->refs = 2;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->bytes.data()),
                                     static_cast<unsigned>(data->bytes.size()), HB_MEMORY_MODE_READONLY, data,
                                     ReleaseFaceData);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    // The HarfBuzz face keeps its own reference to the blob, and the font one to the face, so
    // destroying hbFont later releases the whole chain.
    hb_blob_destroy(blob);
    face.hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_scale(face.hbFont, face.unitsPerEm, face.unitsPerEm);

    // Outlines are drawn unhinted so that glyphs sit exactly where HarfBuzz's linear advances put them.
    face.cairoFace = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    if (cairo_font_face_set_user_data(face.cairoFace, &kFaceDataKey, data, ReleaseFaceData) !=
        CAIRO_STATUS_SUCCESS) {
        // Cairo did not take the callback, so its count is given back by hand; HarfBuzz's count
        // goes when the local font is destroyed on return.
        ReleaseFaceData(data);
        return Fail("Font: '" + font->name_ + "' could not be handed to the drawing library");
    }
    return font;
}

Font::~Font() = default;

bool Font::isBold() const {
    return face_->bold;
}

int Font::unitsPerEm() const {
    return face_->unitsPerEm;
}

bool Font::HasGlyph(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(face_->hbFont, codePoint, &glyph) != 0;
}

std::optional<float> Font::GetAdvance(char32_t codePoint, float size) const {
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(face_->hbFont, codePoint, &glyph) == 0) {
        return std::nullopt;
    }
    // The HarfBuzz scale equals the units per em, so the advance arrives in design units and is
    // turned into pixels only here.
    return static_cast<float>(hb_font_get_glyph_h_advance(face_->hbFont, glyph)) * face_->Scale(size);
}

float Font::Ascent(float size) const {
    return static_cast<float>(face_->ascender) * face_->Scale(size);
}

float Font::Descent(float size) const {
    return static_cast<float>(face_->descender) * face_->Scale(size);
}

float Font::LineHeight(float size) const {
    return static_cast<float>(face_->lineHeight) * face_->Scale(size);
}

// ---- FontRegistry ---------------------------------------------------------------------------

FontRegistry& FontRegistry::Shared() {
    static FontRegistry registry;
    return registry;
}

bool FontRegistry::Register(std::shared_ptr<Font> font) {
    if (!font) {
        Log::Error("FontRegistry::Register: no font given");
        return false;
    }
    for (auto& f : fonts_) {
        if (f->name() == font->name()) {
            // Replacing in place keeps the font's position, and with it the fallback order.
            // Layouts made with the old font must not be reused.
            f = std::move(font);
            TextLayoutCache::Shared().Clear();
            return true;
        }
    }
    fonts_.push_back(std::move(font));
    // Cached layouts chose their fallback fonts among the fonts registered before.
    TextLayoutCache::Shared().Clear();
    return true;
}

bool FontRegistry::LoadSystemFonts() {
    // Set before the loop because FindOrNull calls this method while the flag is false; setting it
    // later would recurse without end.
    triedSystemFonts_ = true;
    for (const SystemFont& sf : kSystemFonts) {
        if (FindOrNull(sf.name)) {
            continue;
        }
        auto font = Font::FromFile(sf.path, std::string(sf.name));
        if (font) {
            Register(std::move(font).value());
        }
    }
    return FindOrNull(kDefaultFontName) != nullptr;
}

std::shared_ptr<Font> FontRegistry::FindOrNull(std::string_view name) {
    // Searched twice at most, since loading the system fonts may add the missing name.
    auto registered = [&]() -> std::shared_ptr<Font> {
        for (const auto& f : fonts_) {
            if (f->name() == name) {
                return f;
            }
        }
        return nullptr;
    };
    if (auto f = registered()) {
        return f;
    }
    if (!triedSystemFonts_) {
        LoadSystemFonts();
        return registered();
    }
    return nullptr;
}

std::shared_ptr<Font> FontRegistry::Find(std::string_view name) {
    auto font = FindOrNull(name);
    if (!font) {
        Log::Error("FontRegistry: no font named '" + std::string(name) + "'");
    }
    return font;
}

std::shared_ptr<Font> FontRegistry::DefaultFont() {
    if (fonts_.empty() && !triedSystemFonts_) {
        LoadSystemFonts();
    }
    // This lookup can load the system fonts too, when an app has registered only its own fonts. If
    // the default is still missing, the first registered font stands in.
    if (auto font = FindOrNull(kDefaultFontName)) {
        return font;
    }
    return fonts_.empty() ? nullptr : fonts_.front();
}

// A match of the same weight wins even when it comes later: for a bold primary, a regular font
// that has the glyph is only remembered while the search goes on for a bold one. Loads nothing
// itself.
std::shared_ptr<Font> FontRegistry::FallbackFor(const Font& primary, char32_t codePoint) const {
    std::shared_ptr<Font> anyWeight;
    for (const auto& f : fonts_) {
        if (f.get() == &primary || !f->HasGlyph(codePoint)) {
            continue;
        }
        if (f->isBold() == primary.isBold()) {
            return f;
        }
        if (!anyWeight) {
            anyWeight = f;
        }
    }
    return anyWeight;
}

void FontRegistry::Clear() {
    TextLayoutCache::Shared().Clear();
    fonts_.clear();
    // Lets the next lookup that misses load the system fonts again.
    triedSystemFonts_ = false;
}

} // namespace Engine
