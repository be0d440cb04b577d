#pragma once
// The painter: immediate 2D drawing into a render texture for the scene renderer and the UI
// graphics. Coordinates are pixels of the target, (0, 0) top-left, y down; angles are degrees,
// counter-clockwise as seen on screen (the scene's y-up convention).

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

#include <memory>
#include <span>

namespace Engine {

class RenderTexture;
class Sprite;
class Texture;
struct TextLayout;

/// How stroke segments meet.
enum class LineJoin { Miter, Round, Bevel };
/// How open stroke ends look.
enum class LineCap { Butt, Round, Square };

/// A stroke's look; the default is a 1 px round-jointed, round-capped open line.
struct StrokeStyle {
    float width = 1;
    LineJoin join = LineJoin::Round;
    LineCap cap = LineCap::Round;
    float miterLimit = 4;
    bool closed = false; // joins the last point back to the first
};

/// How a filled image reveals itself as its fill amount grows.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// The side a fill starts from: Left or Right for Horizontal (others count as Left), Bottom or Top
/// for Vertical (others count as Bottom), any for Radial360 (the direction of the first edge).
enum class FillOrigin { Bottom, Right, Top, Left };

/// How a sprite is drawn; the default draws it plainly, stretched over the destination.
struct SpriteDrawOptions {
    ColorRGBA tint = ColorRGBA::White(); // multiplies every pixel, alpha included
    float rotation = 0;                  // about the sprite's pivot in the destination
    bool sliced = false;                 // 9-slice by the sprite's border (a zero border stretches)
    float borderScale = 1;               // destination pixels per sprite pixel of the border
    bool filled = false;                 // show only the fill amount of the picture
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Bottom;
    float fillAmount = 1; // 0..1
    bool fillClockwise = true;
};

/// Draws into one render texture for its lifetime; pushes and pops of clips and transforms nest.
class Painter {
public:
    /// Starts drawing into `target` with no transform and no clip; `target` must outlive the painter.
    explicit Painter(RenderTexture& target);
    /// Finishes drawing; pending pushes are undone.
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// Sets every pixel of the target to `color`, whatever the clip and transform.
    void Clear(ColorRGBA color);
    /// Fills `rect` with `color` (blended by its alpha).
    void FillRect(Rect rect, ColorRGBA color);
    /// Fills `rect` with corners of `radius` (clamped to half the shorter side).
    void FillRoundedRect(Rect rect, float radius, ColorRGBA color);
    /// Fills the polygon through `points` (non-zero winding; fewer than 3 points draw nothing).
    void FillPolygon(std::span<const Vec2> points, ColorRGBA color);
    /// Strokes the line through `points`; a single point draws a dot for round or square caps.
    void StrokePolyline(std::span<const Vec2> points, const StrokeStyle& style, ColorRGBA color);

    /// Draws `sprite` stretched over `dest`; SVG sprites are rasterised at the size on screen.
    void DrawSprite(const Sprite& sprite, Rect dest, const SpriteDrawOptions& options = {});
    /// Draws the `uv` part (0..1, y from the top) of `texture` over `dest`, multiplied by `tint`.
    void DrawTexture(const Texture& texture, Rect dest, ColorRGBA tint = ColorRGBA::White(),
                     Rect uv = Rect{0, 0, 1, 1});
    /// Draws the `uv` part of another render texture (e.g. a camera's picture) over `dest`.
    void DrawRenderTexture(const RenderTexture& texture, Rect dest, ColorRGBA tint = ColorRGBA::White(),
                           Rect uv = Rect{0, 0, 1, 1});
    /// Draws a text layout with its rectangle's top-left at `topLeft`; untagged text takes `color`,
    /// tagged text its tag colour with the alpha multiplied by color.a.
    void DrawText(const TextLayout& layout, Vec2 topLeft, ColorRGBA color);

    /// Limits drawing to `rect` (in current coordinates) intersected with the current clip.
    void PushClipRect(Rect rect);
    /// Undoes the latest PushClipRect; logs an error if the latest push was not a clip.
    void PopClipRect();
    /// Saves the transform so that PopTransform can return to it.
    void PushTransform();
    /// Moves the origin by `offset`.
    void Translate(Vec2 offset);
    /// Turns the axes by `degrees` counter-clockwise on screen about the current origin.
    void Rotate(float degrees);
    /// Scales the axes.
    void Scale(Vec2 factors);
    /// Undoes transform changes back to the latest PushTransform; logs an error if the latest push was
    /// not a transform.
    void PopTransform();
    /// Number of pushes not yet popped.
    int depth() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine
