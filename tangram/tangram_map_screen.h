#pragma once
// TangramMapScreen: the level map as the play and send screens see it — a screen they return to
// when they close, told when a level has been finished. The level map (TangramMapController)
// derives from it.

#include "engine/core/component.h"

#include <cstdint>

class TangramMapScreen : public Engine::Component {
public:
    /// Records the level at `level` (an index into the play screen's levels) as finished.
    virtual void CompletedLevel(int32_t level) = 0;
    /// Shows the map again (the screen that closes hides itself).
    void Activate() { sceneObject().SetActive(true); }
};
