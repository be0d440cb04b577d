#pragma once
// A text resource of the app: its name and its raw bytes (a file under "Resources/").

#include "localization/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace Orvale::Utilities {

struct TextResource {
    std::string name;  // the resource's name, without folder or extension ("Localization")
    std::string bytes; // the file's bytes, unchanged

    /// The text resource called `name` (Engine::Resources::LoadText), or none when the app has none.
    static std::optional<TextResource> Load(std::string_view name);

    /// The bytes as a byte array that stays valid while this resource lives.
    Bytes data() const { return AsBytes(bytes); }
};

} // namespace Orvale::Utilities
