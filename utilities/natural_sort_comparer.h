#pragma once
// NaturalSortComparer<T>: orders strings with their embedded numbers by value ("Item2" before
// "Item10"). Spaces are ignored, the rest is split into text and digit runs; the first differing
// parts decide, numbers by value and text by the platform's culture-aware comparison. With a
// common beginning the string with more parts sorts first ("a1" before "a"). T is not used. The
// culture is the one current when the comparer is made.
//
// The split form of every string compared is kept for reuse until Dispose(); copies (std::sort
// copies its comparer) share one table.

#include "engine/platform/culture_compare.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvale::Utilities {

namespace Detail {
/// The natural-order comparison behind every NaturalSortComparer<T>.
class NaturalSortCore {
public:
    explicit NaturalSortCore(bool inAscendingOrder) : isAscending(inAscendingOrder) {}

    /// Negative when `x` sorts first, 0 when equal, positive otherwise (negated when descending).
    int Compare(const std::string& x, const std::string& y);
    /// Forgets the kept split forms.
    void Dispose();
    /// Compares two parts: as numbers when both are 32-bit integers, else culture-aware (by the
    /// locale current at the call).
    static int PartCompare(std::string_view left, std::string_view right);
    /// The parts of `text`: spaces removed, split at every run of the digits 0-9, the runs kept.
    static std::vector<std::string> Split(std::string_view text);

    bool isAscending;
    /// The culture-aware comparison, fixed to the locale current when the comparer was made.
    Engine::CultureComparer culture;
    std::shared_ptr<std::unordered_map<std::string, std::vector<std::string>>> table =
        std::make_shared<std::unordered_map<std::string, std::vector<std::string>>>();

private:
    const std::vector<std::string>& PartsOf(const std::string& text);
};
} // namespace Detail

template <class T>
class NaturalSortComparer {
public:
    explicit NaturalSortComparer(bool inAscendingOrder = true) : m_core(inAscendingOrder) {}

    /// Negative when `x` sorts before `y`, 0 when they are equal, positive otherwise.
    int Compare(const std::string& x, const std::string& y) { return m_core.Compare(x, y); }
    /// The same as a "less" predicate for std::sort and std::stable_sort.
    bool operator()(const std::string& x, const std::string& y) { return m_core.Compare(x, y) < 0; }
    /// Forgets the kept split forms (the comparer still works and starts a new table).
    void Dispose() { m_core.Dispose(); }
    /// Compares two parts: as numbers when both are 32-bit integers, else culture-aware.
    static int PartCompare(std::string_view left, std::string_view right) {
        return Detail::NaturalSortCore::PartCompare(left, right);
    }
    /// Number of strings whose split form is kept.
    std::size_t TableSize() const { return m_core.table ? m_core.table->size() : 0; }
    bool isAscending() const { return m_core.isAscending; }

private:
    Detail::NaturalSortCore m_core;
};

} // namespace Orvale::Utilities
