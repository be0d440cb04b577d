#pragma once
// Fonts loaded from font files, measured with unhinted outlines so that every size scales
// linearly, and a registry that finds them by name and picks fallbacks for missing glyphs.

#include "engine/render/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace Detail {
struct FontFace;
struct FontFileBytes;
} // namespace Detail

/// Name of the default font (DejaVu Sans) in the registry.
inline constexpr std::string_view kDefaultFontName = "DejaVuSans";
/// Name of the bold default font.
inline constexpr std::string_view kDefaultBoldFontName = "DejaVuSans-Bold";
/// Name of the alternative font for Arabic script (Noto Sans Arabic).
inline constexpr std::string_view kArabicFontName = "NotoSansArabic-Regular";
/// Name of the bold alternative font for Arabic script.
inline constexpr std::string_view kArabicBoldFontName = "NotoSansArabic-Bold";

/// A font face from one font file; sizes are in pixels per em. Shared by reference between labels.
class Font {
public:
    /// Loads the first face of the font file at `path` under `name`; an error names the path.
    /// The file is mapped rather than read, so only the parts of it that are used are loaded.
    static RenderResult<std::shared_ptr<Font>> FromFile(const std::string& path, std::string name);
    /// Loads a face from font file bytes (kept by the font).
    static RenderResult<std::shared_ptr<Font>> FromBytes(std::vector<uint8_t> bytes, std::string name);
    /// Releases the face; Cairo may keep its own reference a little longer.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The registry name.
    const std::string& name() const { return name_; }
    /// True when the face is bold (by its style flags).
    bool isBold() const;
    /// Design units per em of the face.
    int unitsPerEm() const;

    /// True when the font has a glyph for `codePoint`.
    bool HasGlyph(char32_t codePoint) const;
    /// Horizontal advance of the glyph for `codePoint` at `size`, in pixels; none when it is missing.
    std::optional<float> GetAdvance(char32_t codePoint, float size) const;
    /// Distance from the baseline up to the top of the tallest letters at `size` (positive).
    float Ascent(float size) const;
    /// Distance from the baseline down to the lowest descender at `size` (positive).
    float Descent(float size) const;
    /// Baseline-to-baseline distance at `size` for line spacing 1.
    float LineHeight(float size) const;

    /// The loaded face (text layout and painter use).
    Detail::FontFace& Face() const { return *face_; }

private:
    Font() = default;
    /// Makes the face over `file`, which the font (with HarfBuzz and Cairo) then owns.
    static RenderResult<std::shared_ptr<Font>> FromFileBytes(Detail::FontFileBytes* file, std::string name);
    std::string name_;
    std::unique_ptr<Detail::FontFace> face_;
};

/// Fonts by name for one process; the first registered font is the default.
class FontRegistry {
public:
    /// The process-wide registry; the app's fonts are added by LoadSystemFonts().
    static FontRegistry& Shared();

    /// Adds `font` under its name, replacing a font of the same name; false for null.
    bool Register(std::shared_ptr<Font> font);
    /// Loads DejaVu Sans (regular, bold) and Noto Sans Arabic (regular, bold) from the system font
    /// folders if not yet registered; logs each one that is missing. True when the default loaded.
    bool LoadSystemFonts();

    /// The font named `name`; logs an error and returns null when there is none. The first lookup
    /// of a font not registered yet loads the system fonts (so scenes can name them at any time).
    std::shared_ptr<Font> Find(std::string_view name);
    /// The font named `name`, or null without a message; loads the system fonts like Find.
    std::shared_ptr<Font> FindOrNull(std::string_view name);
    /// The default font: kDefaultFontName if registered, else the first registered, else null
    /// (after trying LoadSystemFonts once).
    std::shared_ptr<Font> DefaultFont();
    /// The font to draw `codePoint` with when `primary` lacks it: the first other registered font of
    /// the same weight that has it, else of any weight; null when no font has it.
    std::shared_ptr<Font> FallbackFor(const Font& primary, char32_t codePoint) const;
    /// All registered fonts in order of registration.
    const std::vector<std::shared_ptr<Font>>& fonts() const { return fonts_; }
    /// Drops every font (tests).
    void Clear();

private:
    std::vector<std::shared_ptr<Font>> fonts_;
    bool triedSystemFonts_ = false;
};

} // namespace Engine
