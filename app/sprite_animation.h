#pragma once
// A flip-book animation on its object's UI image: the frames one after the other at a fixed
// rate, once or in a loop. A run that does not loop disables the component at its end.

#include "engine/core/component.h"
#include "engine/render/sprite.h"

#include <memory>
#include <vector>

namespace Engine {
class UIImage;
}

class SpriteAnimation : public Engine::Component {
public:
    std::vector<std::shared_ptr<Engine::Sprite>> animationSprites;
    float frameDuration = 0.25f;
    bool loop = false;
    bool animateWhenEnabled = true;
    bool alwaysSetNativeSize = false;
    Engine::Ref<Engine::UIImage> animatedImage;
    int currrentSpriteIndex = 0;

    /// Sets the frame time used by the next wait.
    void FrameDuration(float seconds) { frameDuration = seconds; }
    /// Starts from the first frame with the current frame time.
    void Play();
    /// Restarts the animation with the given frame time.
    void playAnimation(float duration);

protected:
    void OnEnabled() override;

private:
    Engine::Routine animate();
};
