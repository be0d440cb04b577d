#pragma once
// The platform's culture-aware string comparison: orders UTF-8 texts the way people of the current
// locale expect (letters before their accented forms, case after letters, and so on), through the
// system's collator. Main thread or any thread; each thread keeps its own collator.

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

/// Compares `left` and `right` by the current locale's collation: negative when `left` sorts first,
/// 0 when they are equal to that locale, positive otherwise. Invalid UTF-8 is compared by bytes
/// after the valid prefix, never read past its end.
int CultureCompare(std::string_view left, std::string_view right);

/// The locale CultureCompare uses now: the process's collation locale (LC_ALL, LC_COLLATE, LANG),
/// "root" when none is set.
std::string CultureCompareLocale();

/// The same comparison fixed to one locale: the current one when made, or the one named. Cheaper
/// than CultureCompare for many comparisons (a sort), since it reads no environment per call.
/// Copies share one collator; comparing from several threads at once is safe.
class CultureComparer {
public:
    CultureComparer();
    explicit CultureComparer(const std::string& locale);

    /// Negative, 0 or positive, as CultureCompare.
    int Compare(std::string_view left, std::string_view right) const;
    /// The locale it compares by.
    const std::string& Locale() const;

private:
    struct Collator;
    std::shared_ptr<const Collator> collator_;
};

} // namespace Engine
