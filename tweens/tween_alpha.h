#pragma once
// TweenAlpha ("Tweens.TweenAlpha"): fades the alpha of every part of its object that has one: the
// UI graphic's colour, the group fader and the sprite display's material colour ("_Color"). The
// parts are looked up once, at the first use.

#include "tweens/tween.h"

namespace Engine {
class Graphic;
class GroupFader;
class SpriteDisplay;
} // namespace Engine

namespace Tweens {

class TweenAlpha : public Tween {
public:
    float from = 1;
    float to = 1;

    /// The alpha of the graphic, else of the group fader, else of the material colour; else 0.
    float value();
    /// Writes `alpha` to the graphic, the group fader and the material colour, each that exists.
    void SetValue(float alpha);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    /// Fades `target` from its alpha now to `alpha` over `duration` seconds.
    static TweenAlpha* Begin(Engine::SceneObject* target, float duration, float alpha);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    void Cache();

    bool cached = false;
    Engine::Ref<Engine::GroupFader> groupFader;
    Engine::Ref<Engine::Graphic> graphic;
    /// The renderer whose material colour is faded.
    Engine::Ref<Engine::SpriteDisplay> material;
};

} // namespace Tweens
