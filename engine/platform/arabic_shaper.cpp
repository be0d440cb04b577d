/*
 * Turns logical-order UTF-8 into display-order UTF-8 with FriBidi. The text is decoded once, cut
 * at each CR or LF, and every piece goes through ShapeLine, which appends its result to one shared
 * output string. The break characters are copied between the pieces, so they never take part in
 * reordering. If any line fails, the partial output is dropped and the caller gets the input bytes
 * back unchanged.
 */
#include "engine/platform/arabic_shaper.h"

#include <fribidi.h>

#include <climits>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/internal/utf8.h"

namespace Engine {
namespace {

// What the ligature step leaves where the second letter of a pair was.
constexpr char32_t kLigatureFill = 0xFEFF;

// Shapes one line (no line breaks inside) and appends it in visual order; false when FriBidi fails.
bool ShapeLine(std::u32string_view line, std::string& out) {
    if (line.empty())
        return true;
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    std::vector<FriBidiChar> text(line.begin(), line.end());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    std::vector<FriBidiArabicProp> joining(line.size());

    fribidi_get_bidi_types(text.data(), length, types.data());
    fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    // Passed by address because FriBidi writes back the direction it resolved; the reordering
    // below needs that value.
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        return false;
    fribidi_get_joining_types(text.data(), length, joining.data());
    // Joining looks at neighbours in logical order, so it and the shaping must run before the line
    // is reordered.
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), length, joining.data(), text.data());
    if (fribidi_reorder_line(flags, types.data(), length, 0, direction, levels.data(), text.data(),
                             nullptr) == 0)
        return false;

    // Lam (U+0644) and alef (U+0627) standing alone become U+FEFB plus the fill, so two code
    // points yield one written character.
    for (FriBidiChar c : text) {
        if (c != kLigatureFill)
            PlatformInternal::AppendUtf8(out, c);
    }
    return true;
}

} // namespace

std::string ShapeArabicForDisplay(std::string_view utf8) {
    // A code point takes at least one byte, so this bound keeps ShapeLine's cast to FriBidi's int
    // index from overflowing.
    if (utf8.size() > static_cast<size_t>(INT_MAX)) {
        Log::Error("[Platform] [ArabicShaper] Text too long to shape; shown as it is");
        return std::string(utf8);
    }
    std::u32string codePoints;
    if (!PlatformInternal::DecodeUtf8(utf8, codePoints))
        Log::Warning("[Platform] [ArabicShaper] Invalid UTF-8 in a text; the bad bytes show as U+FFFD");

    std::string out;
    out.reserve(utf8.size());
    std::u32string_view rest(codePoints);
    while (true) {
        // "ab\r\ncd" gives "ab", an empty line and "cd"; on the last piece npos makes substr take
        // all that is left.
        size_t end = rest.find_first_of(U"\r\n");
        if (!ShapeLine(rest.substr(0, end), out)) {
            Log::Error("[Platform] [ArabicShaper] Cannot reorder a text; shown as it is");
            return std::string(utf8);
        }
        if (end == std::u32string_view::npos)
            break;
        PlatformInternal::AppendUtf8(out, rest[end]);
        rest.remove_prefix(end + 1);
    }
    return out;
}

} // namespace Engine
