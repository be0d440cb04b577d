#pragma once
// Builds the draw list of a whole picture: the sprite displays of the open scenes as a camera
// sees them, then the root canvases in drawing order. Module-internal.

#include "engine/math/vec.h"
#include "engine/ui/internal/draw_list.h"

#include <vector>

namespace Engine {
class Camera;
class Canvas;
class SpriteDisplay;
} // namespace Engine

namespace Engine::Detail {

struct FrameView {
    Vec2 targetSize; // pixels drawn into
    Vec2 screenSize; // pixels the canvases are laid out for
    float orthographicSize = 5;
    Vec2 cameraPosition; // world point at the view's centre
    Vec2 pixelsPerUnit; // world → pixels across and up; 0 means targetSize.y / (2 × orthographicSize)
    bool canvases = true;
    // The camera drawing, or null for the screen. A camera with canvases bound to it sees only
    // them, laid out for its own size; the screen and other cameras never draw bound canvases.
    const Camera* camera = nullptr;
    // What to draw when the caller gathered it already (the screen's renderer does, in one pass
    // over the components): running sprite displays in any order, and the root canvases in drawing
    // order. Null: gathered here.
    const std::vector<SpriteDisplay*>* spriteDisplays = nullptr;
    const std::vector<Canvas*>* rootCanvases = nullptr;
};

/// Replaces `out` with the commands of one picture.
void BuildFrame(const FrameView& view, std::vector<DrawCommand>& out);

} // namespace Engine::Detail
