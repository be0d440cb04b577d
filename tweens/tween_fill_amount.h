#pragma once
// TweenFillAmount ("Tweens.TweenFillAmount"): drives the fill amount of the UI image on its
// object (the image keeps it within 0..1). The image is looked up once, at the first use.

#include "tweens/tween.h"

namespace Engine {
class UIImage;
}

namespace Tweens {

class TweenFillAmount : public Tween {
public:
    float from = 1;
    float to = 1;

    /// The image's fill amount now; 0 without an image.
    float value();
    /// Sets the fill amount; nothing without an image.
    void SetValue(float amount);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    /// Fills `target`'s image from its amount now to `fillAmount` over `duration` seconds.
    static TweenFillAmount* Begin(Engine::SceneObject* target, float duration, float fillAmount);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::UIImage* Image();

    bool cached = false;
    Engine::Ref<Engine::UIImage> image;
};

} // namespace Tweens
