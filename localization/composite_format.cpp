/*
 * Fills numbered placeholders in a text with typed arguments, and gives the reason when the text
 * or an argument format is refused. CompositeFormat makes one left-to-right pass: it copies plain
 * bytes, folds doubled braces, and hands what follows a placeholder's colon to AppendTo of the
 * chosen argument. AppendTo writes straight onto the end of the shared output string, so padding
 * is worked out afterwards from where that argument began. Digits come from std::to_chars, which
 * ignores the locale, and separators are written by hand. A failure drops the partial output.
 */
#include "localization/composite_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Orvale::Utilities {
namespace {

// Limits that keep a malformed text from asking for absurd output.
constexpr std::int64_t kMaxIndex = 1'000'000;
// The bound is exclusive and tested after each digit, so a width of 999999 passes, 1000000 does
// not, and the running value cannot overflow however many digits follow.
constexpr std::int64_t kMaxWidth = 1'000'000;
constexpr int kMaxPrecision = 99;

bool Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

// Parses "" or digits after a format letter; -1 when absent.
bool ParsePrecision(std::string_view digits, int& precision) {
    // -1 tells "no digits given" apart from an explicit 0, so F falls back to two decimals while
    // F0 writes none.
    precision = -1;
    if (digits.empty())
        return true;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Testing inside the loop stops long digit strings before the int can overflow; leading
        // zeros are harmless, so "007" gives 7.
        if (value > kMaxPrecision)
            return false;
    }
    precision = value;
    return true;
}

// Takes a magnitude without sign, so the caller writes any minus first and the zeros land after
// it: -7 with D3 becomes "-007". A minDigits of 0 or -1 adds nothing, and longer numbers are never
// cut.
void AppendDigits(std::string& out, std::uint64_t magnitude, int base, bool upper, int minDigits) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    (void)ec;
    std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
    for (int k = static_cast<int>(digits.size()); k < minDigits; ++k)
        out.push_back('0');
    for (char c : digits)
        out.push_back(upper && c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
}

// Appends a fixed-point form of `value` with `decimals` decimals, thousands grouped when asked.
void AppendFixed(std::string& out, double value, int decimals, bool group) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += "NaN";
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (!group) {
        out += text;
        return;
    }
    // The sign is set aside before grouping; counted as a digit, it would turn -123 into "-,123".
    if (text.starts_with('-')) {
        out.push_back('-');
        text.remove_prefix(1);
    }
    // Without decimals find returns npos, which min turns into the text's length, so the whole
    // text counts as integer digits.
    const std::size_t point = std::min(text.find('.'), text.size());
    for (std::size_t k = 0; k < point; ++k) {
        // A comma goes where the integer digits still to come are a multiple of three: in 1234.50,
        // point is 4 and k = 1 leaves 3, giving "1,234.50". The k > 0 test prevents a leading
        // comma for 123.
        if (k > 0 && (point - k) % 3 == 0)
            out.push_back(',');
        out.push_back(text[k]);
    }
    out += text.substr(point);
}

// Counts the bytes that are not UTF-8 continuations (10xxxxxx), so a two-byte letter takes one
// column of the width.
std::size_t CodePointCount(std::string_view text, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t k = from; k < text.size(); ++k)
        n += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80;
    return n;
}

} // namespace

// Texts and booleans return before the format is parsed, so even a malformed one is accepted for
// them. For numbers, every refusal comes before anything is appended.
bool FormatArgument::AppendTo(std::string& out, std::string_view format) const {
    if (m_kind == Kind::Text) {
        out += m_text;
        return true;
    }
    if (m_kind == Kind::Boolean) {
        out += m_unsigned != 0 ? "True" : "False";
        return true;
    }
    const char letter = format.empty() ? 'G' : format[0];
    int precision = -1;
    if (!format.empty() && !ParsePrecision(format.substr(1), precision))
        return false;

    if (m_kind == Kind::Real) {
        const double* real = &m_real;
        switch (letter) {
        case 'G':
        case 'g': {
            // std::to_chars would spell these "inf" and "nan"; AppendFixed supplies the same words
            // that F and N use.
            if (!std::isfinite(*real))
                return AppendFixed(out, *real, 0, false), true;
            char buffer[64];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *real);
            (void)ec;
            out.append(buffer, end);
            return true;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            AppendFixed(out, *real, precision < 0 ? 2 : precision, letter == 'N' || letter == 'n');
            return true;
        default:
            return false;
        }
    }

    const std::uint64_t bits = m_unsigned;
    const bool negative = m_kind == Kind::Signed && static_cast<std::int64_t>(bits) < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // 2^63 does not fit a signed integer.
    const std::uint64_t magnitude = negative ? ~bits + 1 : bits;
    switch (letter) {
    case 'G':
    case 'g':
    case 'D':
    case 'd':
        if (negative)
            out.push_back('-');
        AppendDigits(out, magnitude, 10, false, letter == 'D' || letter == 'd' ? precision : 0);
        return true;
    case 'X':
    case 'x': {
        // Negative numbers show their two's complement in the width of their own type.
        const std::uint64_t mask = m_bits >= 64 ? ~0ull : ((1ull << m_bits) - 1);
        // A signed 8-bit -1 is stored as 64 one bits; the mask keeps the low 8, giving "FF". Width
        // 64 has its own mask because shifting by the full width is undefined.
        AppendDigits(out, bits & mask, 16, letter == 'X', precision);
        return true;
    }
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
        const int decimals = precision < 0 ? 2 : precision;
        const bool group = letter == 'N' || letter == 'n';
        // Integers keep their own digits rather than passing through a double, which would round
        // values beyond 2^53; their decimals are therefore plain zeros.
        std::string whole;
        AppendDigits(whole, magnitude, 10, false, 0);
        if (negative)
            out.push_back('-');
        for (std::size_t k = 0; k < whole.size(); ++k) {
            if (group && k > 0 && (whole.size() - k) % 3 == 0)
                out.push_back(',');
            out.push_back(whole[k]);
        }
        if (decimals > 0) {
            out.push_back('.');
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return true;
    }
    default:
        return false;
    }
}

std::optional<std::string> CompositeFormat(std::string_view format, std::span<const FormatArgument> arguments,
                                           std::string* error) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    const std::size_t n = format.size();
    // Captures i by reference, so the message reports the byte offset the scan had reached at the
    // failure, which can lie past the placeholder's start.
    auto fail = [&](std::string message) -> std::optional<std::string> {
        Fail(error, std::move(message) + " (at character " + std::to_string(i) + ")");
        return std::nullopt;
    };
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            return fail("a closing brace without an opening one");
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // A placeholder: {index[,width][:format]}
        ++i;
        // Spaces are allowed around the width but not before the index: "{0 , 5 }" parses, "{ 0}"
        // fails.
        auto skipSpaces = [&] {
            while (i < n && format[i] == ' ')
                ++i;
        };
        std::int64_t index = 0;
        if (i >= n || format[i] < '0' || format[i] > '9')
            return fail("a placeholder without an argument index");
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + (format[i++] - '0');
            if (index >= kMaxIndex)
                return fail("an argument index that is too large");
        }
        skipSpaces();
        std::int64_t width = 0;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            // The minus must touch its digits, since no spaces are skipped after it.
            const bool left = i < n && format[i] == '-';
            if (left)
                ++i;
            if (i >= n || format[i] < '0' || format[i] > '9')
                return fail("a placeholder width without digits");
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                width = width * 10 + (format[i++] - '0');
                if (width >= kMaxWidth)
                    return fail("a placeholder width that is too large");
            }
            if (left)
                width = -width;
            skipSpaces();
        }
        std::string_view subformat;
        if (i < n && format[i] == ':') {
            const std::size_t from = ++i;
            // Stopping at an opening brace as well makes "{0:N2 {1}" fail as unclosed instead of
            // swallowing the next placeholder. Spaces stay in the format, so "N2 " is refused for
            // a number.
            while (i < n && format[i] != '}' && format[i] != '{')
                ++i;
            subformat = format.substr(from, i - from);
        }
        if (i >= n || format[i] != '}')
            return fail("an unclosed placeholder");
        ++i;
        if (index >= static_cast<std::int64_t>(arguments.size()))
            return fail("placeholder {" + std::to_string(index) + "} has no argument (" +
                        std::to_string(arguments.size()) + " given)");
        const std::size_t start = out.size();
        // The appended text is not scanned again, so braces inside an argument come out as they
        // are.
        if (!arguments[static_cast<std::size_t>(index)].AppendTo(out, subformat))
            return fail("format \"" + std::string(subformat) + "\" does not suit argument " +
                        std::to_string(index));
        const auto written = static_cast<std::int64_t>(CodePointCount(out, start));
        // For 42, "{0,6}" has 2 code points written and 4 spaces inserted before them; "{0,-6}"
        // puts the 4 after. An argument longer than its width makes pad negative and stays whole.
        const std::int64_t pad = (width < 0 ? -width : width) - written;
        if (pad > 0) {
            if (width > 0)
                out.insert(start, static_cast<std::size_t>(pad), ' ');
            else
                out.append(static_cast<std::size_t>(pad), ' ');
        }
    }
    return out;
}

} // namespace Orvale::Utilities
