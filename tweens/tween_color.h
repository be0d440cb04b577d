#pragma once
// TweenColor ("Tweens.TweenColor"): drives the colour of every part of its object that has one:
// the UI graphic, the sprite display's material colour ("_Color") and the light, which is also
// switched off while the colour is (nearly) black. The parts are looked up once, at the first use.

#include "tweens/tween.h"

#include "engine/math/color.h"

namespace Engine {
class Graphic;
class SpriteDisplay;
} // namespace Engine

namespace Tweens {

class Light;

class TweenColor : public Tween {
public:
    Engine::ColorRGBA from = Engine::ColorRGBA::White();
    Engine::ColorRGBA to = Engine::ColorRGBA::White();

    /// The graphic's colour, else the material colour, else the light's; else opaque black.
    Engine::ColorRGBA value();
    /// Writes the colour to the graphic, the material and the light (each that exists) and enables
    /// the light exactly when r + g + b > 0.01.
    void SetValue(Engine::ColorRGBA color);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Sets the colour to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Sets the colour to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Turns `target` from its colour now to `color` over `duration` seconds.
    static TweenColor* Begin(Engine::SceneObject* target, float duration, Engine::ColorRGBA color);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    void Cache();

    bool mCached = false;
    /// The renderer whose material colour is driven.
    Engine::Ref<Engine::SpriteDisplay> mMat;
    Engine::Ref<Light> mLight;
    Engine::Ref<Engine::Graphic> mGraphic;
};

} // namespace Tweens
