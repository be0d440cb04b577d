/*
 * Reads a SystemLanguage from a scene data node, trying a string first and an integral number
 * second. A node that fits neither ends in a FieldError, and `out` is written only on success.
 */
#pragma once
// Device languages in scene data, by name ("Italian") or by number.

#include "engine/core/field_traits.h"
#include "engine/platform/system_language.h"

namespace Engine {

template <>
struct FieldTraits<SystemLanguage> {
    static FieldResult Read(SystemLanguage& out, const DataNode& node, FieldReadContext&,
                            const std::string& path) {
        if (node.IsString()) {
            auto parsed = ParseSystemLanguage(node.AsString());
            if (!parsed)
                return FieldError(path, "unknown device language \"" + node.AsString() + "\"");
            out = *parsed;
            return {};
        }
        // The range is tested before the cast, so -1 or a number above Unknown's value falls
        // through to the error, while Unknown's own number is accepted.
        if (node.IsIntegral() && node.AsNumber() >= 0 &&
            node.AsNumber() <= static_cast<double>(SystemLanguage::Unknown)) {
            out = static_cast<SystemLanguage>(static_cast<int>(node.AsNumber()));
            return {};
        }
        return FieldError(path, "expected a device language name such as \"Italian\"");
    }
};

} // namespace Engine
