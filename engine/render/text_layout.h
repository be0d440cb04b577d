#pragma once
// Text layout for labels: rich-text colour tags, shaping as one left-to-right run of the given
// code points (right-to-left text arrives already shaped and in visual order), font fallback,
// word wrap, alignment and best fit. Layouts are cached so an unchanged label is not reshaped.

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Where a text block sits in its rectangle: upper/middle/lower × left/center/right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// Whether lines wrap at the rectangle's width or run past it.
enum class HorizontalWrapMode { Wrap, Overflow };
/// Whether lines below the rectangle are dropped or drawn past it.
enum class VerticalWrapMode { Truncate, Overflow };

/// How a label's text is laid out; a default-constructed value is black 14 px default-font text.
struct TextSettings {
    std::shared_ptr<const Font> font; // null: the registry's default font
    float fontSize = 14;              // pixels per em
    ColorRGBA color = ColorRGBA::Black();
    float lineSpacing = 1; // multiplies the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool richText = true;
    bool bestFit = false; // shrink between the two sizes below until the text fits
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;
    // The text is right-to-left text already in visual order (shaped beforehand): wrapped lines are
    // taken from its right end, so the first line holds the text's beginning.
    bool rightToLeftLines = false;
};

/// Text after rich-text tags are taken out: code points, and per code point an index into colors.
struct StyledText {
    std::u32string text;
    std::vector<uint16_t> colorIndex; // one per code point of text
    std::vector<ColorRGBA> colors;    // [0] is the base colour, then tag colours as written
};

/// Decodes UTF-8 (bad bytes become U+FFFD) and, when `richText`, applies `<color=#RRGGBB>` and
/// `<color=#RRGGBBAA>` … `</color>` tags, which may nest. A malformed tag, an opening tag without
/// its closing one or a stray closing tag stays in the text as written.
StyledText ParseRichText(std::string_view utf8, ColorRGBA baseColor, bool richText = true);

/// One glyph placed in layout pixels: x from the rectangle's left, y of its baseline from the top.
struct LaidOutGlyph {
    uint32_t glyph = 0;
    float x = 0, y = 0;
    uint16_t font = 0;  // index into TextLayout::fonts
    uint16_t color = 0; // index into TextLayout::colors
};

/// One line of a layout: its glyphs and its width without trailing spaces.
struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;
    float baseline = 0; // y of the baseline from the rectangle's top
};

/// The laid-out text of a label in a rectangle; immutable once built and shared through the cache.
struct TextLayout {
    std::vector<LaidOutGlyph> glyphs;
    std::vector<TextLine> lines;                    // only the lines that are shown
    std::vector<std::shared_ptr<const Font>> fonts; // [0] is the label's font, then fallbacks
    // [0] stands for the label's colour, which the painter takes at draw time (so a colour tween does
    // not re-lay the text); the others are tag colours, whose alpha the painter multiplies by the label's.
    std::vector<ColorRGBA> colors;
    Vec2 rectSize;             // the rectangle it was laid out for
    float fontSize = 0;        // the size used (best fit may have shrunk it)
    float preferredWidth = 0;  // widest line at fontSize without wrapping
    float preferredHeight = 0; // height of all lines as wrapped to the rectangle's width
    bool truncated = false;    // lines were dropped at the bottom
};

/// Lays out `text` in a rectangle of `rectSize` pixels, through the shared cache.
std::shared_ptr<const TextLayout> LayoutText(std::string_view text, const TextSettings& settings,
                                             Vec2 rectSize);
/// Lays out without the cache (the shaped runs are still cached).
TextLayout BuildTextLayout(std::string_view text, const TextSettings& settings, Vec2 rectSize);
/// Width of the widest line and height of all lines of `text` at settings.fontSize, without wrapping.
Vec2 MeasureText(std::string_view text, const TextSettings& settings);

/// The shared cache of layouts (keyed by text, font, size, rectangle and the other settings) and
/// of shaped runs (keyed by run text and font); least recently used entries go first.
class TextLayoutCache {
public:
    /// The process-wide cache used by LayoutText.
    static TextLayoutCache& Shared();

    /// Drops every cached layout and shaped run.
    void Clear();
    /// Sets how many layouts are kept (at least 1); shaped runs keep four times as many.
    void SetCapacity(size_t layouts);
    /// Number of layouts kept now.
    size_t layoutCount() const;
    /// LayoutText calls answered from the cache.
    uint64_t hits() const { return hits_; }
    /// LayoutText calls that built a layout.
    uint64_t misses() const { return misses_; }
    /// Number of HarfBuzz shaping calls made so far (for tests of the cache).
    uint64_t shapeCalls() const { return shapeCalls_; }

    // The cache's storage and counters, for the layout code only.
    struct Impl;
    Impl& impl() { return *impl_; }
    void CountHit() { ++hits_; }
    void CountMiss() { ++misses_; }
    void CountShape() { ++shapeCalls_; }

    /// An empty cache; the layout code uses Shared().
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

private:
    std::unique_ptr<Impl> impl_;
    uint64_t hits_ = 0, misses_ = 0, shapeCalls_ = 0;
};

} // namespace Engine
