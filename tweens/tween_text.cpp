/*
 * Each update turns the factor into a number of UTF-16 units, finds the matching byte offset in
 * the UTF-8 text, and puts the two halves into the rich-text pattern. The length and split
 * functions step through the text the same way, so their counts agree.
 */
#include "tweens/tween_text.h"

#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenText, "Tweens.TweenText") {
    type.Base<Tween>().Field("to", &TweenText::to);
}

namespace {

// The byte length of the UTF-8 sequence starting with `lead`; a stray byte counts as one.
size_t SequenceLength(unsigned char lead) {
    // The lead byte alone decides: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xC0 && lead < 0xE0)
        return 2;
    return 1;
}

// Appends `pattern` with {0} and {1} replaced by `shown` and `hidden`.
void FillPattern(std::string& out, std::string_view shown, std::string_view hidden) {
    out.clear();
    std::string_view p = TweenText::pattern;
    for (size_t i = 0; i < p.size(); ++i) {
        // Only the pattern is scanned, so a "{1}" inside the typed text stays as it is.
        if (p[i] == '{' && i + 2 < p.size() && p[i + 2] == '}' && (p[i + 1] == '0' || p[i + 1] == '1')) {
            out += p[i + 1] == '0' ? shown : hidden;
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            out += p[i];
        }
    }
}

} // namespace

int TweenText::Utf16Length(std::string_view s) {
    int units = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
        // Four-byte sequences lie outside the basic plane and take a surrogate pair, hence two
        // units.
        units += n == 4 ? 2 : 1;
        // The cap keeps a sequence cut off at the end of the text from moving past it.
        i = std::min(i + n, s.size());
    }
    return units;
}

size_t TweenText::SplitOffset(std::string_view s, int units) {
    size_t i = 0;
    int counted = 0;
    while (i < s.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
        int width = n == 4 ? 2 : 1;
        // With units 2, "a", a four-byte character and "b" split at byte 1, since the second
        // character would bring the count to 3.
        if (counted + width > units)
            break;
        counted += width;
        i = std::min(i + n, s.size());
    }
    return i;
}

Engine::TextLabel* TweenText::Label() {
    if (!cached) {
        cached = true;
        text = GetComponent<Engine::TextLabel>();
    }
    return text.Get();
}

void TweenText::OnEnabled() {
    if (Engine::TextLabel* label = Label())
        label->SetRichText(true);
}

void TweenText::SetEndToCurrentValue() {
    if (Engine::TextLabel* label = Label())
        to = label->text();
}

void TweenText::OnUpdate(float factor, bool) {
    Engine::TextLabel* label = Label();
    if (!label)
        return;
    if (Engine::Approximately(factor, 0)) {
        label->SetText("");
        return;
    }
    if (Engine::Approximately(factor, 1)) {
        label->SetText(to);
        return;
    }
    // nearbyint rounds halves to even: 2.5 characters show 2.
    int shown = Engine::ClampedCast<int>(std::nearbyint(static_cast<float>(Utf16Length(to)) * factor), 0);
    // "Hello" at factor 0.5 shows 2 units, giving "He" and a hidden "llo". A count beyond the text
    // splits at its end, leaving nothing hidden.
    size_t split = SplitOffset(to, shown);
    std::string_view all = to;
    FillPattern(mShown, all.substr(0, split), all.substr(split));
    label->SetText(mShown);
}

TweenText* TweenText::Begin(Engine::SceneObject* target, float duration, std::string str) {
    TweenText* t = Tween::Begin<TweenText>(target, duration);
    if (!t)
        return nullptr;
    t->to = std::move(str);
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
