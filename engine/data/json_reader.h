#pragma once
// Reading JSON text into the format-independent data tree that field readers take. The JSON
// library stays behind this header.

#include "engine/core/data_node.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Data {

/// The deepest nesting of lists and records a data file may have.
inline constexpr int kMaxJsonDepth = 256;

/// Parses `text` into a data tree, keeping members in file order and whole numbers apart from
/// fractional ones. On failure returns nothing and sets `error`: "line L, column C: …" for text
/// that is not JSON, or "<JSON path>: …" for a duplicate key or nesting deeper than kMaxJsonDepth.
std::optional<DataNode> ParseJson(std::string_view text, std::string& error);

/// Appends a member name or a list index to a JSON path ("objects[0].name").
std::string JoinPath(const std::string& path, std::string_view key);
std::string JoinPath(const std::string& path, size_t index);

} // namespace Engine::Data
