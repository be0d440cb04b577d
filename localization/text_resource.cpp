/*
 * Loads a named text through the engine, moving its bytes into the result; a failed load becomes
 * nullopt.
 */
#include "localization/text_resource.h"

#include "engine/core/resources.h"

namespace Orvale::Utilities {

std::optional<TextResource> TextResource::Load(std::string_view name) {
    std::optional<std::string> bytes = Engine::Resources::LoadText(name);
    if (!bytes)
        return std::nullopt;
    return TextResource{std::string(name), std::move(*bytes)};
}

} // namespace Orvale::Utilities
