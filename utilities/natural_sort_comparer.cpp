/*
 * Compare looks up the split form of both strings, walks the parts in pairs and lets the first
 * pair that differs decide, or the number of parts when none does. The split forms come from a
 * table that PartsOf fills on first use and that copies of the comparer share. Descending order is
 * the ascending result with its sign turned.
 */
#include "utilities/natural_sort_comparer.h"

#include "engine/platform/culture_compare.h"

#include <charconv>
#include <cstdint>

namespace Orvale::Utilities::Detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Succeeds only when the whole text is a number that fits 32 bits. "2147483648" is one too large
// and fails, so such a part is compared as text.
bool ParseInt32(std::string_view s, int32_t& out) {
    if (s.empty())
        return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc{} && end == s.data() + s.size();
}

} // namespace

// Text stands at even indexes and digits at odd ones, so parts at the same index are of the same
// kind. "Item 10" gives "Item", "10", "" and "12" gives "", "12", "", while an empty or blank
// string gives one empty part.
std::vector<std::string> NaturalSortCore::Split(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            plain.push_back(c);
    // Text, digits, text, …: a string that starts or ends with digits has an empty first or last part.
    std::vector<std::string> parts(1);
    size_t i = 0;
    while (i < plain.size()) {
        if (IsDigit(plain[i])) {
            size_t j = i;
            while (j < plain.size() && IsDigit(plain[j]))
                ++j;
            parts.emplace_back(plain.substr(i, j - i));
            parts.emplace_back();
            i = j;
        } else {
            parts.back().push_back(plain[i]);
            ++i;
        }
    }
    return parts;
}

const std::vector<std::string>& NaturalSortCore::PartsOf(const std::string& text) {
    if (!table)
        table = std::make_shared<std::unordered_map<std::string, std::vector<std::string>>>();
    auto it = table->find(text);
    if (it == table->end())
        it = table->emplace(text, Split(text)).first;
    return it->second;
}

// Numbers by value when both parts are 32-bit integers; otherwise nothing (the caller collates).
bool CompareAsNumbers(std::string_view left, std::string_view right, int& result) {
    int32_t a = 0;
    int32_t b = 0;
    if (!ParseInt32(left, a) || !ParseInt32(right, b))
        return false;
    result = a < b ? -1 : (a > b ? 1 : 0);
    return true;
}

int NaturalSortCore::PartCompare(std::string_view left, std::string_view right) {
    int result = 0;
    return CompareAsNumbers(left, right, result) ? result : Engine::CultureCompare(left, right);
}

int NaturalSortCore::Compare(const std::string& x, const std::string& y) {
    if (x == y)
        return 0;
    // The second lookup may add to the table while `xs` is held. That is allowed because an
    // unordered_map keeps references to its elements valid when it grows.
    const std::vector<std::string>& xs = PartsOf(x);
    const std::vector<std::string>& ys = PartsOf(y);
    int result = 0;
    bool decided = false;
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i)
        if (xs[i] != ys[i]) {
            // For "Item2" and "Item10" the first parts match, then 2 < 10 gives -1, where a text
            // comparison would look at "2" against "1".
            if (!CompareAsNumbers(xs[i], ys[i], result))
                result = culture.Compare(xs[i], ys[i]);
            decided = true;
            break;
        }
    if (!decided) {
        // All common parts equal: the one with more parts sorts first.
        if (ys.size() > xs.size())
            result = 1;
        else if (xs.size() > ys.size())
            result = -1;
        else
            result = 0;
    }
    return isAscending ? result : -result;
}

// Clearing before letting go also empties the table for copies that share it. Afterwards this
// comparer no longer shares with them, as PartsOf makes it a new table.
void NaturalSortCore::Dispose() {
    if (table)
        table->clear();
    table.reset();
}

} // namespace Orvale::Utilities::Detail
