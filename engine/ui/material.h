#pragma once
// A small material: named float and colour properties that a graphic or sprite display applies
// when it draws. "_Color" tints (multiplies) the drawn colour; "_Hue" turns the hue of the drawn
// pixels by that fraction of a full turn (0.5 turns red into cyan). Other names are kept for the
// code that reads them. Each graphic holds its own material by value.

#include "engine/math/color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Texture;

/// A named float property of a material (scene data: {"name": "_Hue", "value": 0.25}).
struct MaterialFloat {
    std::string name;
    float value = 0;
};

/// A named colour property of a material (scene data: {"name": "_Color", "value": "#FF8000"}).
struct MaterialColor {
    std::string name;
    ColorRGBA value = ColorRGBA::White();
};

class Material {
public:
    /// The property that tints the drawn colour.
    static constexpr std::string_view kColor = "_Color";
    /// The property that turns the drawn hue, in turns.
    static constexpr std::string_view kHue = "_Hue";

    std::vector<MaterialFloat> floats;
    std::vector<MaterialColor> colors;

    /// The picture a renderer draws with this material in place of its own (none: its own).
    const std::shared_ptr<const Texture>& mainTexture() const { return m_mainTexture; }
    void SetMainTexture(std::shared_ptr<const Texture> texture) { m_mainTexture = std::move(texture); }

    /// True when a float property of that name is set.
    bool HasFloat(std::string_view name) const;
    /// The float property, or `fallback` when it is not set.
    float GetFloat(std::string_view name, float fallback = 0) const;
    /// Sets (or adds) a float property.
    void SetFloat(std::string_view name, float value);
    /// True when a colour property of that name is set.
    bool HasColor(std::string_view name) const;
    /// The colour property, or white when it is not set.
    ColorRGBA GetColor(std::string_view name) const;
    /// Sets (or adds) a colour property.
    void SetColor(std::string_view name, ColorRGBA value);

    /// The "_Color" tint (white when not set).
    ColorRGBA tint() const { return GetColor(kColor); }
    /// The "_Hue" turn (0 when not set).
    float hue() const { return GetFloat(kHue, 0); }

    friend bool operator==(const Material& a, const Material& b);

private:
    std::shared_ptr<const Texture> m_mainTexture;
};

/// Turns the hue of `c` by `turns` of a full turn, keeping its lightness and alpha.
ColorRGBA RotateHue(ColorRGBA c, float turns);

} // namespace Engine
