#pragma once
// The graphic raycaster ("Engine.GraphicRaycaster"): on a canvas, finds the graphics under a
// screen point, topmost first. A graphic counts when it is running, its raycast-target flag is
// on, no group fader above it stops raycasts, the point lies inside its rectangle and inside the
// clip of every scroll view it lies in.

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/pointer_event.h"

#include <vector>

namespace Engine {

class Canvas;

class GraphicRaycaster : public Component {
public:
    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster& other) = default;

    /// Appends the graphics of this raycaster's canvas under `event.position` to `results`,
    /// topmost first (later in drawing order is higher).
    void Raycast(const PointerEvent& event, std::vector<RaycastResult>& results);
    /// The canvas on the same object (or above it), or null.
    Canvas* canvas() const;
    /// The canvas's sort order (0 without a canvas).
    int sortOrderPriority() const;
};

} // namespace Engine
