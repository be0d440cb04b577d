#pragma once
// How screen pixels map to world points for the point queries of touches. Whoever owns the main
// camera sets the mapping (the UI module's camera, when it is enabled); until then, and after its
// owner lets go, screen pixels are world units (the identity), which is what a screen-space UI
// gives: world positions of UI objects are screen pixels.
//
// The mapping lives here, not with the camera, so that input and gestures need not depend on the
// renderer that owns cameras.

#include "engine/core/wired_event.h"
#include "engine/math/vec.h"

#include <functional>

namespace Engine {

class ScreenToWorld {
public:
    /// Maps a screen point (pixels, y up from the bottom) to a world point (x, y at depth 0).
    using Mapping = std::function<Vec2(Vec2 screenPoint)>;

    /// Makes `mapping` the current one until the returned connection goes away or another mapping
    /// is set; a connection whose mapping was replaced leaves the newer one alone.
    [[nodiscard]] static ScopedConnection Set(Mapping mapping);
    /// The world point under a screen point, through the current mapping.
    static Vec2 Convert(Vec2 screenPoint);
    /// True while no mapping is set (screen pixels are world units).
    static bool IsIdentity();
    /// Back to the identity (tests).
    static void Reset();
};

} // namespace Engine
