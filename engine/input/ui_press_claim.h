#pragma once
// Whether the UI takes a press at a screen point before anything in the world under it. The UI's
// event system sets the test while it runs; the gesture layer asks it before it picks a piece, so
// a button (or a popup) over a piece gets the press and the piece stays where it is.
//
// The test lives here, not with the event system, so that gestures need not depend on the UI.

#include "engine/core/wired_event.h"
#include "engine/math/vec.h"

#include <functional>

namespace Engine {

class UIPressClaim {
public:
    /// True when the UI takes a press at the screen point (pixels, y up from the bottom).
    using Test = std::function<bool(Vec2 screenPoint)>;

    /// Makes `test` the current one until the returned connection goes away or another test is
    /// set; a connection whose test was replaced leaves the newer one alone.
    [[nodiscard]] static ScopedConnection Set(Test test);
    /// True when the current test claims the point; false while none is set.
    static bool Claims(Vec2 screenPoint);
    /// Back to no test (tests).
    static void Reset();
};

} // namespace Engine
