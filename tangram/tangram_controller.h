#pragma once
// TangramController: the older stand-alone checker. Same matching rule as the level controller,
// with its own tolerances and lists from scene data, and no animation: a matching piece is only
// locked and its niche filled, where the child dropped it.

#include "engine/core/component.h"

#include <vector>

class Tan;
class TanNiche;

class TangramController : public Engine::Component {
public:
    /// Pieces, set in scene data.
    std::vector<Engine::Ref<Tan>> tans;
    /// Niches, set in scene data.
    std::vector<Engine::Ref<TanNiche>> niches;
    /// Snap distance per axis, in world units.
    float positionTolerance = 5;
    /// Snap angle, in degrees.
    float rotationTolerance = 5;
    /// True once every niche is filled.
    bool levelCompleted = false;

protected:
    void EveryFrame() override;
};
