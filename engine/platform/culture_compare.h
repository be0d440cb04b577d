#pragma once
// The platform's culture-aware string comparison: orders UTF-8 texts the way people of the current
// locale expect (letters before their accented forms, case after letters, and so on), through the
// system's collator. Main thread or any thread; each thread keeps its own collator.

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

} // namespace Engine
