/*
 * Turns the label's settings into a text layout and submits it for drawing. The size queries and
 * PopulateDrawList all go through layout(), which resolves the font, gathers the settings and
 * compares a key of everything that shapes the text with the one stored beside the last layout.
 * Setters therefore just store values, and a change takes effect at the next query or draw. Colour
 * stays outside the key, so recolouring or fading does not lay the text out again.
 */
#include "engine/ui/text_label.h"

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/ui_rect.h"

namespace Engine {

struct TextLabelFields {
    static constexpr auto text = &TextLabel::m_text;
    static constexpr auto font = &TextLabel::m_fontName;
    static constexpr auto fontSize = &TextLabel::m_fontSize;
    static constexpr auto lineSpacing = &TextLabel::m_lineSpacing;
    static constexpr auto alignment = &TextLabel::m_alignment;
    static constexpr auto horizontalOverflow = &TextLabel::m_horizontalOverflow;
    static constexpr auto verticalOverflow = &TextLabel::m_verticalOverflow;
    static constexpr auto richText = &TextLabel::m_richText;
    static constexpr auto bestFit = &TextLabel::m_bestFit;
    static constexpr auto rightToLeftLines = &TextLabel::m_rightToLeftLines;
    static constexpr auto bestFitMinSize = &TextLabel::m_bestFitMinSize;
    static constexpr auto bestFitMaxSize = &TextLabel::m_bestFitMaxSize;
};

} // namespace Engine

using Engine::Graphic;
using Engine::TextLabel;
using Engine::TextLabelFields;

// The "font" field holds the registry name, not a font object. Fields bind to the members
// directly, so the minimum of 1 in SetFontSize applies to the operation but not to the "fontSize"
// field.
ORVALE_REGISTER_TYPE(TextLabel, "Engine.TextLabel") {
    type.Base<Graphic>()
        .Field("text", TextLabelFields::text)
        .Field("font", TextLabelFields::font)
        .Field("fontSize", TextLabelFields::fontSize)
        .Field("lineSpacing", TextLabelFields::lineSpacing)
        .Field("alignment", TextLabelFields::alignment)
        .Field("horizontalOverflow", TextLabelFields::horizontalOverflow)
        .Field("verticalOverflow", TextLabelFields::verticalOverflow)
        .Field("richText", TextLabelFields::richText)
        .Field("bestFit", TextLabelFields::bestFit)
        .Field("rightToLeftLines", TextLabelFields::rightToLeftLines)
        .Field("bestFitMinSize", TextLabelFields::bestFitMinSize)
        .Field("bestFitMaxSize", TextLabelFields::bestFitMaxSize)
        .Operation("SetText", &TextLabel::SetText)
        .Operation("SetRichText", &TextLabel::SetRichText)
        .Operation("SetFontSize", &TextLabel::SetFontSize);
}

namespace Engine {

TextLabel::TextLabel() {
    SetColor(ColorRGBA::FromBytes(50, 50, 50));
}

// A font object given to SetFont wins over the name. Otherwise the name is looked up on each call
// and the result is not stored; an empty or unknown name yields the default font.
std::shared_ptr<Font> TextLabel::font() const {
    if (m_font)
        return m_font;
    auto& registry = FontRegistry::Shared();
    if (!m_fontName.empty())
        if (auto f = registry.FindOrNull(m_fontName))
            return f;
    return registry.DefaultFont();
}

// The lookup comes before any member is changed, so a failure leaves both the font object and the
// name intact.
bool TextLabel::SetFont(std::string_view name) {
    auto f = FontRegistry::Shared().FindOrNull(name);
    if (!f) {
        Log::Error("TextLabel: no font named \"" + std::string(name) + "\"; the label keeps its font",
                   &sceneObject());
        return false;
    }
    // Without this reset, font() would go on returning the earlier font object and ignore the new
    // name.
    m_font.reset();
    m_fontName = name;
    return true;
}

void TextLabel::SetFont(std::shared_ptr<Font> font) {
    // The name has to be read before the move empties the pointer. Null clears both members, which
    // makes font() fall through to the default.
    m_fontName = font ? font->name() : std::string();
    m_font = std::move(font);
}

// A setting that affects the layout must be copied here and also added to LayoutKey; left out of
// the key, a change to it would return the old layout.
TextSettings TextLabel::settings() const {
    TextSettings s;
    s.font = font();
    s.fontSize = static_cast<float>(m_fontSize);
    s.lineSpacing = m_lineSpacing;
    s.alignment = m_alignment;
    s.horizontalOverflow = m_horizontalOverflow;
    s.verticalOverflow = m_verticalOverflow;
    s.richText = m_richText;
    s.bestFit = m_bestFit;
    s.bestFitMinSize = m_bestFitMinSize;
    s.bestFitMaxSize = m_bestFitMaxSize;
    s.rightToLeftLines = m_rightToLeftLines;
    return s;
}

std::shared_ptr<const TextLayout> TextLabel::layout() {
    UIRect* r = uiRect();
    // A label without a rectangle is laid out at size zero.
    const Vec2 size = r ? r->rect().size() : Vec2{0, 0};
    TextSettings s = settings();
    // The font is compared by address, so a name that resolves to a different font object also
    // causes a new layout.
    LayoutKey key{m_text,
                  s.font.get(),
                  m_fontSize,
                  m_lineSpacing,
                  m_alignment,
                  m_horizontalOverflow,
                  m_verticalOverflow,
                  m_richText,
                  m_bestFit,
                  m_bestFitMinSize,
                  m_bestFitMaxSize,
                  size,
                  m_rightToLeftLines};
    // The label keeps its layout so that an unchanged label costs one comparison, not a lookup.
    if (m_layout && key == m_key)
        return m_layout;
    m_layout = LayoutText(m_text, s, size);
    m_key = std::move(key);
    return m_layout;
}

float TextLabel::appliedFontSize() {
    return layout()->fontSize;
}

float TextLabel::preferredWidth() {
    return layout()->preferredWidth;
}

float TextLabel::preferredHeight() {
    return layout()->preferredHeight;
}

// Tries the label's own font first, then the registry's fallback for this code point, at the same
// size.
std::optional<float> TextLabel::GetCharacterAdvance(char32_t codePoint, float size) const {
    auto f = font();
    if (!f)
        return std::nullopt;
    if (auto a = f->GetAdvance(codePoint, size))
        return a;
    if (auto fallback = FontRegistry::Shared().FallbackFor(*f, codePoint))
        return fallback->GetAdvance(codePoint, size);
    return std::nullopt;
}

void TextLabel::PopulateDrawList(Detail::DrawListBuilder& b) {
    UIRect* r = uiRect();
    if (!r || m_text.empty())
        return;
    // The alpha test comes before layout(), so a fully faded label costs no layout work.
    const ColorRGBA color = DrawColor(b.groupAlpha);
    if (color.a <= 0)
        return;
    auto l = layout();
    if (l->glyphs.empty())
        return;
    // The move gives up the local reference; the label keeps its own in m_layout for the next
    // frame.
    b.AddText(std::move(l), r->rect(), color);
}

} // namespace Engine
