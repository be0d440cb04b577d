#pragma once
// Prepares Arabic text for a renderer that draws code points left to right, one after another.

#include <string>
#include <string_view>

namespace Engine {

/// Joins Arabic letters into their presentation forms (initial, medial, final, isolated, and the
/// lam-alef ligatures), mirrors brackets inside right-to-left runs and reorders each line into
/// visual order for a right-to-left paragraph; returns UTF-8. Lines are shaped one by one and keep
/// their line breaks. Invalid UTF-8 is replaced by U+FFFD (and logged).
std::string ShapeArabicForDisplay(std::string_view utf8);

} // namespace Engine
