/*
 * Plays sprites on a UI image through a chain of short routines that share currrentSpriteIndex.
 * playAnimation resets the index and starts the first routine; each animate run waits, shows one
 * sprite, advances the index and starts its successor, or disables the component at the end.
 */
#include "app/sprite_animation.h"

#include "engine/core/log.h"
#include "engine/ui/ui_image.h"

ORVALE_REGISTER_TYPE(SpriteAnimation, "SpriteAnimation") {
    type.Field("animationSprites", &SpriteAnimation::animationSprites)
        .Field("frameDuration", &SpriteAnimation::frameDuration)
        .Field("loop", &SpriteAnimation::loop)
        .Field("animateWhenEnabled", &SpriteAnimation::animateWhenEnabled)
        .Field("alwaysSetNativeSize", &SpriteAnimation::alwaysSetNativeSize)
        .Field("currrentSpriteIndex", &SpriteAnimation::currrentSpriteIndex)
        .Operation("Play", &SpriteAnimation::Play)
        .Operation("FrameDuration", &SpriteAnimation::FrameDuration);
}

void SpriteAnimation::OnEnabled() {
    animatedImage = Engine::Ref<Engine::UIImage>(GetComponent<Engine::UIImage>());
    if (animateWhenEnabled) {
        currrentSpriteIndex = 0;
        playAnimation(frameDuration);
    }
}

void SpriteAnimation::Play() {
    currrentSpriteIndex = 0;
    playAnimation(frameDuration);
}

void SpriteAnimation::playAnimation(float duration) {
    frameDuration = duration;
    // The running chain must stop first, or two chains would advance the same index and skip
    // frames.
    StopRoutine("animate");
    currrentSpriteIndex = 0;
    StartRoutine(animate(), "animate");
}

Engine::Routine SpriteAnimation::animate() {
    // The wait precedes the sprite, so the first one appears after one frame time.
    co_await Engine::WaitForSeconds(frameDuration);
    // The fields are public and can change during the wait, so the index is checked after it.
    if (animationSprites.empty() || currrentSpriteIndex < 0 ||
        currrentSpriteIndex >= static_cast<int>(animationSprites.size())) {
        Engine::Log::Error("SpriteAnimation: frame " + std::to_string(currrentSpriteIndex) + " of " +
                               std::to_string(animationSprites.size()) + " does not exist",
                           &sceneObject());
        SetEnabled(false);
        co_return;
    }
    if (Engine::UIImage* image = animatedImage.Get()) {
        image->SetSprite(animationSprites[currrentSpriteIndex]);
        ++currrentSpriteIndex;
        if (alwaysSetNativeSize)
            image->SetNativeSize();
    } else {
        // Without an image the index still advances, so a run that does not loop still ends.
        ++currrentSpriteIndex;
    }
    // Index 0 after a step marks a finished pass: with three sprites it goes 1, 2, then 3 wrapped
    // to 0.
    if (currrentSpriteIndex >= static_cast<int>(animationSprites.size()))
        currrentSpriteIndex = 0;
    // Each frame hands over to a fresh routine of the same name.
    if (loop || currrentSpriteIndex != 0)
        StartRoutine(animate(), "animate");
    else
        SetEnabled(false);
}
