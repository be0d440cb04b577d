#pragma once
// The shine effect ("Engine.ShineEffect"): a soft, slanted highlight band drawn over the graphic
// on the same object, at a location from 0 (just before its left edge) to 1 (just past its right
// edge). Over an image the band lights only the picture's own shape.
//
// The band is drawn as one picture of the graphic's size on screen: the shape's coverage (drawn
// once per picture, size and fill) times the band's soft profile, rebuilt when the band moves.

#include "engine/core/component.h"
#include "engine/math/color.h"

#include <memory>

namespace Engine {

class Graphic;
class Sprite;
class Texture;

namespace Detail {
class DrawListBuilder;
} // namespace Detail

class ShineEffect : public Component {
public:
    ShineEffect() = default;
    ShineEffect(const ShineEffect& other);

    /// Where the band is, 0..1 across the graphic (a tween moves it).
    float location() const { return m_location; }
    void SetLocation(float location);
    /// The band's width as a share of the graphic's width (0..1).
    float width() const { return m_width; }
    void SetWidth(float width);
    /// How much of the band fades out towards its edges (0 hard, 1 all soft).
    float softness() const { return m_softness; }
    void SetSoftness(float softness);
    /// The band's colour; its alpha is the band's strength.
    ColorRGBA color() const { return m_color; }
    void SetColor(ColorRGBA color) { m_color = color; }
    /// The band's slant from vertical, in degrees.
    float rotation() const { return m_rotation; }
    void SetRotation(float degrees) { m_rotation = degrees; }

    /// The graphic the band lies over (the first graphic on this object), or null.
    Graphic* graphic() const;
    /// Adds the band to a frame (the renderer calls it after the object's graphics).
    void PopulateDrawList(Detail::DrawListBuilder& builder);

private:
    friend struct ShineEffectFields;
    float m_location = 0;
    float m_width = 0.25f;
    float m_softness = 0.6f;
    ColorRGBA m_color{1, 1, 1, 0.6f};
    float m_rotation = 20;

    // The shape's coverage at the size on screen, and the band picture made from it.
    struct MaskKey {
        const void* sprite = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        int type = -1;
        float fillAmount = 0;
        bool operator==(const MaskKey&) const = default;
    };
    struct BandKey {
        uint64_t mask = 0;
        float location = 0, width = 0, softness = 0, rotation = 0;
        ColorRGBA color;
        bool operator==(const BandKey&) const = default;
    };
    MaskKey m_maskKey;
    std::shared_ptr<const std::vector<uint8_t>> m_mask; // one coverage byte per pixel, top row first
    uint64_t m_maskVersion = 0;
    BandKey m_bandKey;
    std::shared_ptr<const Texture> m_band;
};

} // namespace Engine
