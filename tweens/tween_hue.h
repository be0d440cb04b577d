#pragma once
// TweenHue ("Tweens.TweenHue"): turns the hue of the UI graphic on its object through its
// material's "_Hue" float (in turns). The graphic is looked up once, at the first use.

#include "tweens/tween.h"

namespace Engine {
class Graphic;
}

namespace Tweens {

class TweenHue : public Tween {
public:
    float from = 0;
    float to = 0;

    /// The material's "_Hue" now; 0 without a graphic or without the property.
    float value();
    /// Sets the material's "_Hue"; nothing without a graphic.
    void SetValue(float hue);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    /// Sets the hue to `from`.
    void SetCurrentValueToStart() { SetValue(from); }
    /// Sets the hue to `to`.
    void SetCurrentValueToEnd() { SetValue(to); }

    /// Turns `target`'s hue from its value now to `hue` over `duration` seconds.
    static TweenHue* Begin(Engine::SceneObject* target, float duration, float hue);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::Graphic* Graphic();

    bool mCached = false;
    /// The graphic whose material is driven.
    Engine::Ref<Engine::Graphic> mMat;
};

} // namespace Tweens
