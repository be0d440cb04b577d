#pragma once
// Composite formatting of localized texts: "{0} of {1}" with the arguments filled in.
//
// A placeholder is "{index[,width][:format]}": width pads to that many code points (right-aligned,
// or left-aligned when negative); "{{" and "}}" stand for braces. Formats: integers take D<n>
// (at least n digits), X<n> or x<n> (hexadecimal, of the argument's own width), F<n> and N<n>
// (n decimals, default 2; N groups thousands with ","); floating-point numbers take F<n> and N<n>,
// and G or no format (shortest round-trip form). Strings and booleans ignore the format.
// Numbers are written the same on every device ("1,234.50"), never in the device's locale.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvale::Utilities {

/// One argument of a composite format: an integer, a floating-point number, a string or a boolean.
class FormatArgument {
public:
    FormatArgument(std::string_view text) : m_kind(Kind::Text), m_text(text) {}
    FormatArgument(const char* text) : m_kind(Kind::Text), m_text(text ? text : "") {}
    FormatArgument(std::string text) : m_kind(Kind::Text), m_text(std::move(text)) {}
    FormatArgument(bool value) : m_kind(Kind::Boolean), m_unsigned(value ? 1 : 0) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        FormatArgument(T value)
        : m_kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          m_unsigned(static_cast<std::uint64_t>(value)), m_bits(static_cast<int>(sizeof(T) * 8)) {}
    template <class T>
    requires std::is_floating_point_v<T> FormatArgument(T value)
        : m_kind(Kind::Real), m_real(static_cast<double>(value)) {}

    /// Appends the argument written with `format` (may be empty); false for a format it does not take.
    bool AppendTo(std::string& out, std::string_view format) const;

private:
    enum class Kind : std::uint8_t { Signed, Unsigned, Real, Text, Boolean };
    Kind m_kind;
    std::uint64_t m_unsigned = 0; // integers (signed ones in two's complement) and booleans
    double m_real = 0;
    std::string m_text;
    int m_bits = 64; // width of an integer argument's own type, for hexadecimal
};

/// `format` with its placeholders replaced by `arguments`; none when a placeholder is malformed,
/// names an index without an argument or a format its argument does not take, with the reason in
/// `error` when given.
std::optional<std::string> CompositeFormat(std::string_view format, std::span<const FormatArgument> arguments,
                                           std::string* error = nullptr);

} // namespace Orvale::Utilities
