/*
 * Picks a font size for a label by trying sizes from range.y downwards in steps and wrapping the
 * text itself at each one. EveryFrame compares the label's font, text, size and rectangle with the
 * recorded ones and starts FitRoutine when one differs. The routine works on code points, inserts
 * line feeds before words that overflow, writes text and size back to the label and records the
 * result, so that its own changes do not start another fit.
 */
#include "utilities/discrete_best_fit.h"

#include "engine/core/log.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_rect.h"

#include <cmath>

using Orvale::Utilities::UI::DiscreteBestFit;

ORVALE_REGISTER_TYPE(DiscreteBestFit, "Orvale.Utilities.UI.DiscreteBestFit") {
    type.Field("text", &DiscreteBestFit::text).Field("range", &DiscreteBestFit::range).Field("step", &DiscreteBestFit::step);
}

namespace Orvale::Utilities::UI {

namespace {

// UTF-8 to code points; a broken byte stands for itself (U+FFFD would change the text's length).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow: none below 0x80, otherwise 1 to
        // 3; -1 marks a byte that cannot start a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // For a sequence of several bytes this also catches one cut off by the end of the string,
        // so the loop below never reads past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
        // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::vector<std::u32string> SplitAt(const std::u32string& s, char32_t separator) {
    // Starts with one part, so an empty string gives one empty part, and two separators in a row
    // give an empty part between them. Joining the parts with the separator restores the input.
    std::vector<std::u32string> parts(1);
    for (char32_t c : s) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// The words of `s` in the opposite order, each word as it is.
std::u32string ReverseWords(const std::u32string& s) {
    std::vector<std::u32string> words = SplitAt(s, U' ');
    std::u32string out;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (!out.empty() || it != words.rbegin())
            out.push_back(U' ');
        out += *it;
    }
    return out;
}

// Each line's words turned back; the space a line ends with before its line feed is dropped.
std::u32string ReverseWordsPerLine(const std::u32string& s) {
    std::u32string out;
    bool first = true;
    for (std::u32string line : SplitAt(s, U'\n')) {
        if (!first)
            out.push_back(U'\n');
        first = false;
        // A space left here would split off an empty last word and come out in front: "a b " would
        // turn into " b a".
        while (!line.empty() && line.back() == U' ')
            line.pop_back();
        out += ReverseWords(line);
    }
    return out;
}

} // namespace

// Only the settings are copied. The recorded label values and the running-fit flag belong to one
// instance, so a fit under way in the original does not hold up the copy.
DiscreteBestFit::DiscreteBestFit(const DiscreteBestFit& other)
    : Component(other), text(other.text), range(other.range), step(other.step) {}

void DiscreteBestFit::OnCreation() {
    if (!text)
        text = GetComponent<Engine::TextLabel>();
    Engine::TextLabel* label = text.Get();
    if (!label) {
        Engine::Log::Error("[DiscreteBestFit] no text label to fit on this object", &sceneObject());
        return;
    }
    // The label neither shrinks, wraps nor cuts by itself: the fit decides.
    label->SetBestFit(false);
    label->SetBestFitMinSize(1);
    label->SetBestFitMaxSize(1000);
    label->SetHorizontalOverflow(Engine::HorizontalWrapMode::Overflow);
    label->SetVerticalOverflow(Engine::VerticalWrapMode::Overflow);
}

void DiscreteBestFit::Record(Engine::TextLabel& label, const Engine::Rect& rect) {
    lastFont = label.font();
    lastText = label.text();
    lastSize = label.fontSize();
    lastRect = rect;
}

void DiscreteBestFit::EveryFrame() {
    Engine::TextLabel* label = text.Get();
    if (!label)
        return;
    Engine::UIRect* r = label->uiRect();
    if (!r)
        return;
    const Engine::Rect rect = r->rect();
    // While a fit is pending nothing is compared or recorded, so a change made meanwhile is still
    // noticed afterwards.
    if (m_fitting)
        return;
    if (label->font() == lastFont && label->text() == lastText && label->fontSize() == lastSize && rect == lastRect)
        return;
    Record(*label, rect);
    // Set before the routine starts, because the routine clears it: set afterwards, it would stay
    // true for good if the routine finished inside the call.
    m_fitting = true;
    fitRoutine = StartRoutine(FitRoutine(), "FitRoutine");
}

Engine::Routine DiscreteBestFit::FitRoutine() {
    // Clears the flag on every way out of the routine, including the early returns; otherwise
    // EveryFrame would start no further fit.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fitting};
    ++m_fitCount;
    m_triedSizes.clear();
    Engine::TextLabel* label = text.Get();
    Engine::UIRect* r = label ? label->uiRect() : nullptr;
    if (!label || !r)
        co_return;
    const Engine::Rect rect = r->rect();

    std::u32string txt;
    // Line feeds from an earlier fit are removed so that wrapping starts from a single line. Those
    // the text was given by its owner go as well.
    for (char32_t c : Decode(label->text()))
        if (c != U'\n')
            txt.push_back(c);
    int fontSize = range.y;
    if (step <= 0) {
        // A step that never brings the size down would try forever.
        Engine::Log::Error("[DiscreteBestFit] step " + std::to_string(step) +
                               " must be at least 1; the largest size is applied unfitted",
                           &sceneObject());
        label->SetText(Encode(txt));
        label->SetFontSize(fontSize);
        Record(*label, rect);
        co_return;
    }
    // A right-to-left label holds its text in display order, the first word on the right: the
    // fit runs over the words in reading order, and each line is turned back afterwards.
    const bool rightToLeft = label->rightToLeftLines();
    if (rightToLeft)
        txt = ReverseWords(txt);
    const float W = rect.width;
    const float H = rect.height;
    const float spacing = label->lineSpacing() * 1.5f;

    std::u32string chars = txt;
    // With range 10 to 20 and step 5, sizes 20 and 15 are tried. If neither fits, the loop ends at
    // 10, which is applied without a trial and with the line breaks found at 15.
    while (fontSize - step >= range.x) {
        m_triedSizes.push_back(fontSize);
        chars = txt;
        float x = 0, y = 0, wordWidth = 0;
        int line = 0;
        size_t wordStart = 0;
        const float glyphSize = static_cast<float>(fontSize);
        for (size_t i = 0; i < chars.size(); ++i) {
            // A glyph no font has counts as empty.
            const float advance = label->GetCharacterAdvance(chars[i], glyphSize).value_or(0.0f);
            // x is the width of the current line and wordWidth that of the word being read. A
            // space counts towards the line but starts a new word behind it.
            if (chars[i] == U' ') {
                wordWidth = 0;
                wordStart = i + 1;
            } else {
                wordWidth += advance;
            }
            x += advance;
            // The height needed for the lines so far. With spacing 1.5 and size 20 this gives 20
            // for the first line, 50 with the second and 80 with the third.
            y = std::ceil((spacing * static_cast<float>(line) + 1) * glyphSize);
            if (W > x)
                continue;
            ++line;
            y = std::ceil((spacing * static_cast<float>(line) + 1) * glyphSize);
            // Another line would not fit in height, or the word alone fills the width, so this
            // size fails. Leaving here keeps x or y at its limit, which makes the test after the
            // loop fail too.
            if (H <= y || W <= wordWidth)
                break;
            chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(wordStart), U'\n');
            // The insertion moved the current character one place on, so the index follows it and
            // its width is not counted twice. With glyphs 10 wide and W 45, "aa bb cc" becomes
            // three lines, each of the first two keeping its space before the line feed.
            ++i;
            // The word moves to the new line whole: its width stays the word's, so a word wider
            // than the box fails this size however many words stood before it.
            x = wordWidth;
        }
        // Line width and height must stay strictly below the box. Empty text passes at the first
        // size tried if the box has a positive width and height.
        if (W >= wordWidth && W > x && H > y)
            break;
        fontSize -= step;
    }
    if (rightToLeft)
        chars = ReverseWordsPerLine(chars);
    label->SetText(Encode(chars));
    label->SetFontSize(fontSize);
    // Records the values the label now reports, with the rectangle measured at the start, so a
    // rectangle that has changed since then leads to a new fit.
    Record(*label, rect);
}

} // namespace Orvale::Utilities::UI
