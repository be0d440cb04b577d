/*
 * Picks a random sprite on enabling and hands it to the display, if there is one.
 */
#include "app/sprite_randomizer.h"

#include "engine/core/random.h"
#include "engine/ui/sprite_display.h"

ORVALE_REGISTER_TYPE(SpriteRandomizer, "SpriteRandomizer") {
    type.Field("spritesList", &SpriteRandomizer::spritesList)
        .Field("spriteDisplay", &SpriteRandomizer::spriteDisplay);
}

Engine::SpriteDisplay* SpriteRandomizer::SpriteDisplay() {
    if (!spriteDisplay)
        spriteDisplay = Engine::Ref<Engine::SpriteDisplay>(GetComponent<Engine::SpriteDisplay>());
    return spriteDisplay.Get();
}

void SpriteRandomizer::OnEnabled() {
    // Read through the virtual accessor, so a derived class can supply another list; an empty one
    // leaves the display's picture unchanged.
    const auto& list = SpritesList();
    if (list.empty())
        return;
    int index = Engine::Random::Range(0, static_cast<int>(list.size()));
    if (Engine::SpriteDisplay* display = SpriteDisplay())
        display->SetSprite(list[index]);
}
