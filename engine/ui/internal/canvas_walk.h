#pragma once
// One walk over a canvas tree in drawing order, shared by the renderer and the raycaster: the
// placement of each active object in screen pixels, the group alpha and raycast blocking of the
// group faders above it, and the clip of the scroll views it lies in. Module-internal.

#include "engine/math/rect.h"
#include "engine/ui/internal/draw_list.h"

#include <functional>

namespace Engine {
class Canvas;
class SceneObject;
} // namespace Engine

namespace Engine::Detail {

struct WalkState {
    SceneObject* object = nullptr;
    Xform xf; // local units → screen pixels (y up)
    float groupAlpha = 1;
    bool blocksRaycasts = true;
    bool hasClip = false;
    Rect clip; // screen pixels (y up)
};

/// Visits every active object of `canvas`'s tree, parents before children, siblings in order.
/// The canvas's layout must be up to date.
void WalkCanvas(Canvas& canvas, const std::function<void(const WalkState&)>& visit);

/// The screen-pixel box of `local` under `xf`.
Rect TransformedBounds(const Xform& xf, Rect local);

/// The inverse map, or nothing when `xf` collapses space (a zero scale).
bool Invert(const Xform& xf, Xform& inverse);

} // namespace Engine::Detail
