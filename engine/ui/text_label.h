#pragma once
// The text label ("Engine.TextLabel"): text in a font from the font registry, laid out in the
// object's rectangle (wrap, alignment, best fit, rich-text colour tags) through the shared text
// layout cache, drawn from glyph outlines so it stays sharp at any canvas scale.

#include "engine/render/text_layout.h"
#include "engine/ui/graphic.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Font;

class TextLabel : public Graphic {
public:
    TextLabel();
    TextLabel(const TextLabel& other) = default;

    /// The text as UTF-8 (with colour tags when rich text is on).
    const std::string& text() const { return m_text; }
    void SetText(std::string_view text) { m_text = text; }
    /// Whether `<color=#RRGGBB[AA]>…</color>` tags are applied (else shown as written).
    bool richText() const { return m_richText; }
    void SetRichText(bool richText) { m_richText = richText; }

    /// The registry name of the font.
    const std::string& fontName() const { return m_fontName; }
    /// The font in use: the named one, else the registry's default font.
    std::shared_ptr<Font> font() const;
    /// Picks a font by registry name; an unknown name logs an error and keeps the current font.
    bool SetFont(std::string_view name);
    /// Uses `font` (registered or not); null returns to the default font.
    void SetFont(std::shared_ptr<Font> font);

    /// Size in canvas units per em.
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size > 0 ? size : 1; }
    /// Multiplies the font's line height.
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { m_horizontalOverflow = mode; }
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { m_verticalOverflow = mode; }
    /// Whether the size shrinks between the two best-fit sizes until the text fits the rectangle.
    /// Whether the text is right-to-left text in visual order, wrapped from its right end.
    bool rightToLeftLines() const { return m_rightToLeftLines; }
    void SetRightToLeftLines(bool rightToLeft) { m_rightToLeftLines = rightToLeft; }
    bool bestFit() const { return m_bestFit; }
    void SetBestFit(bool bestFit) { m_bestFit = bestFit; }
    int bestFitMinSize() const { return m_bestFitMinSize; }
    void SetBestFitMinSize(int size) { m_bestFitMinSize = size; }
    int bestFitMaxSize() const { return m_bestFitMaxSize; }
    void SetBestFitMaxSize(int size) { m_bestFitMaxSize = size; }

    /// The layout of the text in the rectangle, in canvas units (kept until something changes).
    std::shared_ptr<const TextLayout> layout();
    /// The size the layout used (smaller than fontSize when best fit shrank it).
    float appliedFontSize();
    /// Width of the widest line without wrapping, in canvas units.
    float preferredWidth();
    /// Height of all lines as wrapped to the rectangle's width.
    float preferredHeight();
    /// The horizontal advance of `codePoint` at `size` in this label's font (or the fallback font
    /// that has it); nothing when no font has the glyph.
    std::optional<float> GetCharacterAdvance(char32_t codePoint, float size) const;
    /// The settings this label lays out with (colour left at the default: it is applied when drawn).
    TextSettings settings() const;

    void PopulateDrawList(Detail::DrawListBuilder& builder) override;

private:
    friend struct TextLabelFields;

    std::string m_text;
    std::string m_fontName;
    std::shared_ptr<Font> m_font; // set by SetFont(font); otherwise resolved from the name
    int m_fontSize = 14;
    float m_lineSpacing = 1;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_richText = true;
    bool m_bestFit = false;
    bool m_rightToLeftLines = false;
    int m_bestFitMinSize = 10;
    int m_bestFitMaxSize = 40;

    struct LayoutKey {
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        float lineSpacing = 0;
        TextAnchor alignment{};
        HorizontalWrapMode horizontal{};
        VerticalWrapMode vertical{};
        bool richText = false, bestFit = false;
        int minSize = 0, maxSize = 0;
        Vec2 size;
        bool rightToLeftLines = false;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey m_key;
    std::shared_ptr<const TextLayout> m_layout;
};

} // namespace Engine
