#pragma once
// The renderer's draw list: what every graphic and sprite display asks to be drawn in a frame,
// as plain commands with all their inputs resolved (placement in target pixels, colours, the
// pictures and text layouts they show). Two frames draw the same picture exactly when their lists
// compare equal, which is how an unchanged frame is recognised, and the commands that differ
// tell which part of the picture has to be drawn again. Module-internal.

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "engine/render/painter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Painter;
class RenderTexture;
class SceneObject;
class Sprite;
class Transform;
class Texture;
struct TextLayout;
} // namespace Engine

namespace Engine::Detail {

/// A 2D affine map (x, y) → (a·x + c·y + tx, b·x + d·y + ty), y up.
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This map after `inner` (inner first).
    Xform operator*(const Xform& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    friend bool operator==(const Xform&, const Xform&) = default;
};

/// The local map of a transform: its position, its rotation seen from the front, its scale.
Xform LocalXform(const Transform& t);
/// The map from an object's local space to world space, through all its ancestors.
Xform WorldXform(const SceneObject& object);

/// A polyline's geometry in local units: one point run per list.
struct PolylineGeometry {
    std::vector<std::vector<Vec2>> runs;
};

enum class CommandKind : uint8_t { FillRect, Sprite, Texture, RenderTexture, Text, Polyline };

struct DrawCommand {
    CommandKind kind = CommandKind::FillRect;
    uint64_t key = 0; // which component drew it, and its place among that component's commands
    Xform xf;         // local units → target pixels, y up
    Rect local;       // the rectangle drawn, in local units (y up, lower-left corner)
    ColorRGBA color;  // the final colour or tint
    bool hasClip = false;
    Rect clip;   // painter pixels (y down)
    Rect bounds; // painter pixels (y down): every pixel the command may touch

    std::shared_ptr<const Sprite> sprite;
    SpriteDrawOptions spriteOptions;
    std::shared_ptr<const Texture> texture;
    uint64_t textureVersion = 0;
    std::shared_ptr<const RenderTexture> renderTexture;
    uint64_t renderTextureVersion = 0;
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<const TextLayout> text;
    std::shared_ptr<const PolylineGeometry> polyline;
    uint64_t polylineVersion = 0;
    StrokeStyle stroke;

    bool operator==(const DrawCommand& o) const;
};

/// What the graphics of one object draw with: where their local space lands in the target, the
/// group alpha and clip that apply to them, and the canvas's units.
class DrawListBuilder {
public:
    std::vector<DrawCommand>* commands = nullptr;
    Xform xf;             // the current object's local units → target pixels
    float groupAlpha = 1; // product of the group faders above
    bool hasClip = false;
    Rect clip;              // painter pixels
    float targetHeight = 0; // target pixels (for the flip to painter coordinates)
    float referencePixelsPerUnit = 100;

    /// Names the component whose commands follow, so frames can match them up.
    void SetSource(const Object& source);

    /// A solid rectangle.
    void AddRect(Rect local, ColorRGBA color);
    /// A sprite stretched over `local`, with the given drawing options (tint comes from `color`).
    void AddSprite(std::shared_ptr<const Sprite> sprite, Rect local, ColorRGBA color,
                   const SpriteDrawOptions& options);
    /// A texture's `uv` part over `local`.
    void AddTexture(std::shared_ptr<const Texture> texture, Rect local, ColorRGBA color, Rect uv);
    /// A render texture's `uv` part over `local`.
    void AddRenderTexture(std::shared_ptr<const RenderTexture> texture, Rect local, ColorRGBA color, Rect uv);
    /// A text layout whose rectangle is `local`.
    void AddText(std::shared_ptr<const TextLayout> layout, Rect local, ColorRGBA color);
    /// A polyline's runs stroked with `style`.
    void AddPolyline(std::shared_ptr<const PolylineGeometry> geometry, uint64_t version,
                     const StrokeStyle& style, ColorRGBA color, float boundsMargin);

private:
    DrawCommand& Push(CommandKind kind, Rect local, ColorRGBA color);
    uint64_t m_sourceKey = 0;
    uint32_t m_sub = 0;
    void Finish(DrawCommand& c, Rect localBounds);
};

/// Paints `commands` into `painter`. With `damage`, only commands that touch it are painted and
/// the painting is clipped to it (the caller cleared it first). Returns how many were painted.
size_t PaintCommands(Painter& painter, const std::vector<DrawCommand>& commands, const Rect* damage,
                     float targetHeight);

/// The change count of a render texture that something draws into (0 until it is first marked).
uint64_t RenderTextureVersion(const RenderTexture* texture);
/// Counts a change of a render texture's pixels, so frames that show it are drawn again.
void MarkRenderTextureChanged(const RenderTexture* texture);

/// The parts of the picture that differ between two frames, as boxes in painter pixels (possibly
/// overlapping, not yet merged); empty when both frames draw the same picture. Commands are
/// matched by the component that drew them: a changed command gives its old and new bounds, one
/// that appears or vanishes its own. When matched commands changed their drawing order, only
/// where a moved command overlaps a command it changed places with is damaged (the picked piece
/// going on top costs the part of it that covered or was covered by others).
std::vector<Rect> Damage(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after);

/// How the damage of a frame is drawn again.
struct DamagePlan {
    bool full = false;       // one clear and a full pass are cheaper
    std::vector<Rect> boxes; // otherwise: whole-pixel boxes inside the target, pairwise disjoint
    Rect bounds;             // the box around all of them
};

/// Whole-pixel boxes around `damage` in a target of `size`: boxes that overlap or lie so close
/// that one pass over both costs less than two are merged, at most `maxBoxes` remain (the pair
/// that grows least is merged first), one box around all of them is taken when that is cheaper,
/// and a full redraw when they cover more than `fullShare` of the target.
DamagePlan PlanDamage(const std::vector<Rect>& damage, Vec2 size, size_t maxBoxes = 8, float fullShare = 0.6f);

/// The smallest whole-pixel rectangle around `r`, clamped to a target of `size`.
Rect PixelAligned(Rect r, Vec2 size);

} // namespace Engine::Detail
