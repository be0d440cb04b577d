#pragma once
// Hue rotation as a 3 × 3 matrix: a turn about the grey axis of RGB space, which keeps grey
// grey and moves every colour round the colour wheel by the same angle.

#include "engine/math/color.h"

#include <cmath>
#include <memory>

namespace Engine {
class Sprite;
class Texture;
} // namespace Engine

namespace Engine::Detail {

struct HueMatrix {
    float m[9];

    explicit HueMatrix(float turns) {
        const float a = turns * 6.28318530718f;
        const float c = std::cos(a), s = std::sin(a);
        const float k = (1 - c) / 3, r = std::sqrt(1.0f / 3.0f) * s;
        m[0] = c + k, m[1] = k - r, m[2] = k + r;
        m[3] = k + r, m[4] = c + k, m[5] = k - r;
        m[6] = k - r, m[7] = k + r, m[8] = c + k;
    }
    ColorRGBA Apply(ColorRGBA x) const {
        auto clamp = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
        return {clamp(m[0] * x.r + m[1] * x.g + m[2] * x.b), clamp(m[3] * x.r + m[4] * x.g + m[5] * x.b),
                clamp(m[6] * x.r + m[7] * x.g + m[8] * x.b), x.a};
    }
};

/// A copy of `texture` with every pixel's hue turned by `turns` (straight RGBA in and out).
std::shared_ptr<Texture> HueRotatedTexture(const Texture& texture, float turns);

} // namespace Engine::Detail
