/*
 * Registers the material's property lists as named fields and implements lookup, update and
 * comparison on them. Properties sit in plain vectors searched from the front by exact name, so
 * the first match wins. The setters overwrite that match or append, and so add no duplicates
 * themselves, though code filling the public vectors directly can.
 */
#include "engine/ui/material.h"

#include "engine/core/component.h"
#include "engine/ui/internal/hue.h"

using Engine::Material;
using Engine::MaterialColor;
using Engine::MaterialFloat;

ORVALE_REGISTER_TYPE(MaterialFloat, "Engine.MaterialFloat") {
    type.Field("name", &MaterialFloat::name).Field("value", &MaterialFloat::value);
}

ORVALE_REGISTER_TYPE(MaterialColor, "Engine.MaterialColor") {
    type.Field("name", &MaterialColor::name).Field("value", &MaterialColor::value);
}

// The main texture is not registered here, only the two lists.
ORVALE_REGISTER_TYPE(Material, "Engine.Material") {
    type.Field("floats", &Material::floats).Field("colors", &Material::colors);
}

namespace Engine {

bool Material::HasFloat(std::string_view name) const {
    for (const auto& f : floats)
        if (f.name == name)
            return true;
    return false;
}

float Material::GetFloat(std::string_view name, float fallback) const {
    for (const auto& f : floats)
        if (f.name == name)
            return f.value;
    return fallback;
}

void Material::SetFloat(std::string_view name, float value) {
    for (auto& f : floats)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats.push_back({std::string(name), value});
}

bool Material::HasColor(std::string_view name) const {
    for (const auto& c : colors)
        if (c.name == name)
            return true;
    return false;
}

// White is the neutral result, since a tint multiplies the drawn colour.
ColorRGBA Material::GetColor(std::string_view name) const {
    for (const auto& c : colors)
        if (c.name == name)
            return c.value;
    return ColorRGBA::White();
}

void Material::SetColor(std::string_view name, ColorRGBA value) {
    for (auto& c : colors)
        if (c.name == name) {
            c.value = value;
            return;
        }
    colors.push_back({std::string(name), value});
}

// Order counts: the same properties added in a different sequence compare unequal. Textures are
// compared by pointer, not by pixels, and a NaN value makes a material unequal even to itself.
bool operator==(const Material& a, const Material& b) {
    if (a.floats.size() != b.floats.size() || a.colors.size() != b.colors.size() ||
        a.m_mainTexture != b.m_mainTexture)
        return false;
    // The size check above keeps this shared index in range for both lists.
    for (size_t i = 0; i < a.floats.size(); ++i)
        if (a.floats[i].name != b.floats[i].name || a.floats[i].value != b.floats[i].value)
            return false;
    for (size_t i = 0; i < a.colors.size(); ++i)
        if (a.colors[i].name != b.colors[i].name || !(a.colors[i].value == b.colors[i].value))
            return false;
    return true;
}

// Builds the matrix, with its sine and cosine, on every call; HueRotatedTexture builds it once for
// a whole picture.
ColorRGBA RotateHue(ColorRGBA c, float turns) {
    return Detail::HueMatrix(turns).Apply(c);
}

} // namespace Engine
