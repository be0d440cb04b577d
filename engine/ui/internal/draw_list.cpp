#include "engine/ui/internal/draw_list.h"

#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"
#include "engine/ui/internal/canvas_walk.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Engine::Detail {

namespace {

bool SameOptions(const SpriteDrawOptions& a, const SpriteDrawOptions& b) {
    return a.tint == b.tint && a.rotation == b.rotation && a.sliced == b.sliced &&
           a.borderScale == b.borderScale && a.filled == b.filled && a.fillMethod == b.fillMethod &&
           a.fillOrigin == b.fillOrigin && a.fillAmount == b.fillAmount && a.fillClockwise == b.fillClockwise;
}

bool SameStroke(const StrokeStyle& a, const StrokeStyle& b) {
    return a.width == b.width && a.join == b.join && a.cap == b.cap && a.miterLimit == b.miterLimit &&
           a.closed == b.closed;
}

Rect Union(Rect a, Rect b) {
    return Rect::MinMaxRect(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()),
                            std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax()));
}

bool Touches(Rect a, Rect b) {
    return a.xMax() > b.xMin() && a.xMin() < b.xMax() && a.yMax() > b.yMin() && a.yMin() < b.yMax();
}

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Placement of a command's local space on the painter: either a plain pixel rectangle (no turn,
// positive scale — the common case, drawn without a transform) or a transform to push.
struct Placement {
    bool plain = false;
    float sx = 1, sy = 1; // pixels per local unit
    float angle = 0;      // degrees, counter-clockwise on screen
    Vec2 origin;          // painter pixels of the local origin
};

Placement PlacementOf(const DrawCommand& c, float targetHeight) {
    Placement p;
    const Xform& x = c.xf;
    p.origin = {x.tx, targetHeight - x.ty};
    if (x.b == 0 && x.c == 0 && x.a > 0 && x.d > 0) {
        p.plain = true;
        p.sx = x.a;
        p.sy = x.d;
        return p;
    }
    p.angle = std::atan2(x.b, x.a) * 57.29577951f;
    p.sx = std::hypot(x.a, x.b);
    p.sy = p.sx > 0 ? (x.a * x.d - x.b * x.c) / p.sx : 0;
    return p;
}

// The local rectangle in painter pixels (plain placement) or in flipped local units (pushed).
Rect PainterRect(const Placement& p, Rect local) {
    if (p.plain)
        return {p.origin.x + local.x * p.sx, p.origin.y - (local.y + local.height) * p.sy, local.width * p.sx,
                local.height * p.sy};
    return {local.x, -(local.y + local.height), local.width, local.height};
}

bool Push(Painter& painter, const Placement& p) {
    if (p.plain)
        return false;
    if (p.sx == 0 || p.sy == 0 || !std::isfinite(p.sx) || !std::isfinite(p.sy))
        return false;
    painter.PushTransform();
    painter.Translate(p.origin);
    if (p.angle != 0)
        painter.Rotate(p.angle);
    if (p.sx != 1 || p.sy != 1)
        painter.Scale({p.sx, p.sy});
    return true;
}

bool Collapsed(const Placement& p) {
    return !p.plain && (p.sx == 0 || p.sy == 0 || !std::isfinite(p.sx) || !std::isfinite(p.sy));
}

void PaintOne(Painter& painter, const DrawCommand& c, float targetHeight) {
    const Placement p = PlacementOf(c, targetHeight);
    if (Collapsed(p))
        return;
    const bool pushed = Push(painter, p);
    const Rect r = PainterRect(p, c.local);
    switch (c.kind) {
    case CommandKind::FillRect:
        painter.FillRect(r, c.color);
        break;
    case CommandKind::Sprite: {
        SpriteDrawOptions o = c.spriteOptions;
        o.tint = c.color;
        if (p.plain)
            o.borderScale *= std::min(p.sx, p.sy);
        painter.DrawSprite(*c.sprite, r, o);
        break;
    }
    case CommandKind::Texture:
        painter.DrawTexture(*c.texture, r, c.color, c.uv);
        break;
    case CommandKind::RenderTexture:
        painter.DrawRenderTexture(*c.renderTexture, r, c.color, c.uv);
        break;
    case CommandKind::Text:
        if (p.plain && (p.sx != 1 || p.sy != 1)) {
            // Text is laid out in local units; scaling the painter keeps its line breaks.
            painter.PushTransform();
            painter.Translate({r.x, r.y});
            painter.Scale({p.sx, p.sy});
            painter.DrawText(*c.text, {0, 0}, c.color);
            painter.PopTransform();
        } else {
            painter.DrawText(*c.text, {r.x, r.y}, c.color);
        }
        break;
    case CommandKind::Polyline: {
        std::vector<Vec2> pts;
        for (const auto& run : c.polyline->runs) {
            pts.clear();
            pts.reserve(run.size());
            for (const Vec2& q : run)
                pts.push_back(p.plain ? Vec2{p.origin.x + q.x * p.sx, p.origin.y - q.y * p.sy}
                                      : Vec2{q.x, -q.y});
            StrokeStyle s = c.stroke;
            if (p.plain)
                s.width *= std::sqrt(p.sx * p.sy);
            painter.StrokePolyline(pts, s, c.color);
        }
        break;
    }
    }
    if (pushed)
        painter.PopTransform();
}

} // namespace

bool DrawCommand::operator==(const DrawCommand& o) const {
    return kind == o.kind && xf == o.xf && local == o.local && color == o.color && hasClip == o.hasClip &&
           (!hasClip || clip == o.clip) && sprite == o.sprite &&
           SameOptions(spriteOptions, o.spriteOptions) && texture == o.texture &&
           textureVersion == o.textureVersion && renderTexture == o.renderTexture &&
           renderTextureVersion == o.renderTextureVersion && uv == o.uv && text == o.text &&
           polyline == o.polyline && polylineVersion == o.polylineVersion && SameStroke(stroke, o.stroke);
}

void DrawListBuilder::SetSource(const Object& source) {
    const ObjectId id = source.id();
    m_sourceKey = (static_cast<uint64_t>(id.slot) << 40) ^ (static_cast<uint64_t>(id.generation) << 12);
    m_sub = 0;
}

DrawCommand& DrawListBuilder::Push(CommandKind kind, Rect local, ColorRGBA color) {
    DrawCommand& c = commands->emplace_back();
    c.kind = kind;
    c.key = m_sourceKey ^ m_sub++;
    c.xf = xf;
    c.local = local;
    c.color = color;
    c.hasClip = hasClip;
    c.clip = clip;
    return c;
}

void DrawListBuilder::Finish(DrawCommand& c, Rect localBounds) {
    // Bounds in painter pixels: the transformed box, one pixel more for antialiasing.
    const Rect screen = TransformedBounds(xf, localBounds);
    Rect b = Rect::MinMaxRect(screen.xMin() - 1, targetHeight - screen.yMax() - 1, screen.xMax() + 1,
                              targetHeight - screen.yMin() + 1);
    if (hasClip)
        b = Intersect(b, clip);
    c.bounds = b;
}

void DrawListBuilder::AddRect(Rect local, ColorRGBA color) {
    DrawCommand& c = Push(CommandKind::FillRect, local, color);
    Finish(c, local);
}

void DrawListBuilder::AddSprite(std::shared_ptr<const Sprite> sprite, Rect local, ColorRGBA color,
                                const SpriteDrawOptions& options) {
    if (!sprite)
        return;
    DrawCommand& c = Push(CommandKind::Sprite, local, color);
    c.sprite = std::move(sprite);
    c.spriteOptions = options;
    c.spriteOptions.tint = ColorRGBA::White();
    if (!c.sprite->isVector())
        if (auto t = c.sprite->texture())
            c.textureVersion = t->version();
    Finish(c, local);
}

void DrawListBuilder::AddTexture(std::shared_ptr<const Texture> texture, Rect local, ColorRGBA color,
                                 Rect uv) {
    if (!texture)
        return;
    DrawCommand& c = Push(CommandKind::Texture, local, color);
    c.textureVersion = texture->version();
    c.texture = std::move(texture);
    c.uv = uv;
    Finish(c, local);
}

void DrawListBuilder::AddRenderTexture(std::shared_ptr<const RenderTexture> texture, Rect local,
                                       ColorRGBA color, Rect uv) {
    if (!texture)
        return;
    DrawCommand& c = Push(CommandKind::RenderTexture, local, color);
    c.renderTextureVersion = RenderTextureVersion(texture.get());
    c.renderTexture = std::move(texture);
    c.uv = uv;
    Finish(c, local);
}

void DrawListBuilder::AddText(std::shared_ptr<const TextLayout> layout, Rect local, ColorRGBA color) {
    if (!layout)
        return;
    DrawCommand& c = Push(CommandKind::Text, local, color);
    // Glyphs may run past the rectangle (overflow, descenders): the bounds cover their extent.
    const float size = layout->fontSize;
    float x0 = 0, x1 = local.width, y0 = 0, y1 = local.height;
    for (const LaidOutGlyph& g : layout->glyphs) {
        x0 = std::min(x0, g.x - size);
        x1 = std::max(x1, g.x + size * 1.5f);
        y0 = std::min(y0, g.y - size * 1.3f);
        y1 = std::max(y1, g.y + size * 0.6f);
    }
    // Layout y grows down from the rectangle's top; local y grows up from its bottom.
    const Rect glyphBox = Rect::MinMaxRect(local.x + x0, local.y + local.height - y1, local.x + x1,
                                           local.y + local.height - y0);
    c.text = std::move(layout);
    Finish(c, glyphBox);
}

void DrawListBuilder::AddPolyline(std::shared_ptr<const PolylineGeometry> geometry, uint64_t version,
                                  const StrokeStyle& style, ColorRGBA color, float boundsMargin) {
    if (!geometry)
        return;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const auto& run : geometry->runs)
        for (const Vec2& p : run) {
            x0 = any ? std::min(x0, p.x) : p.x;
            x1 = any ? std::max(x1, p.x) : p.x;
            y0 = any ? std::min(y0, p.y) : p.y;
            y1 = any ? std::max(y1, p.y) : p.y;
            any = true;
        }
    if (!any)
        return;
    const Rect box =
        Rect::MinMaxRect(x0 - boundsMargin, y0 - boundsMargin, x1 + boundsMargin, y1 + boundsMargin);
    DrawCommand& c = Push(CommandKind::Polyline, box, color);
    c.polyline = std::move(geometry);
    c.polylineVersion = version;
    c.stroke = style;
    Finish(c, box);
}

size_t PaintCommands(Painter& painter, const std::vector<DrawCommand>& commands, const Rect* damage,
                     float targetHeight) {
    if (damage)
        painter.PushClipRect(*damage);
    size_t painted = 0;
    bool clipOpen = false;
    Rect openClip;
    for (const DrawCommand& c : commands) {
        if (damage && !Touches(c.bounds, *damage))
            continue;
        if (c.hasClip && (c.clip.width <= 0 || c.clip.height <= 0))
            continue;
        // Neighbouring commands under the same scroll view share one clip push.
        if (c.hasClip != clipOpen || (c.hasClip && !(c.clip == openClip))) {
            if (clipOpen)
                painter.PopClipRect();
            clipOpen = c.hasClip;
            openClip = c.clip;
            if (clipOpen)
                painter.PushClipRect(c.clip);
        }
        PaintOne(painter, c, targetHeight);
        ++painted;
    }
    if (clipOpen)
        painter.PopClipRect();
    if (damage)
        painter.PopClipRect();
    return painted;
}

namespace {
std::unordered_map<const RenderTexture*, uint64_t>& RenderTextureVersions() {
    static std::unordered_map<const RenderTexture*, uint64_t> versions;
    return versions;
}
} // namespace

uint64_t RenderTextureVersion(const RenderTexture* texture) {
    auto& v = RenderTextureVersions();
    auto it = v.find(texture);
    return it == v.end() ? 0 : it->second;
}

void MarkRenderTextureChanged(const RenderTexture* texture) {
    ++RenderTextureVersions()[texture];
}

std::optional<Rect> Damage(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after) {
    std::optional<Rect> damage;
    auto add = [&](Rect r) {
        if (r.width <= 0 || r.height <= 0)
            return;
        damage = damage ? Union(*damage, r) : r;
    };
    bool sameKeys = before.size() == after.size();
    for (size_t i = 0; sameKeys && i < before.size(); ++i)
        sameKeys = before[i].key == after[i].key;
    if (sameKeys) {
        for (size_t i = 0; i < before.size(); ++i)
            if (!(before[i] == after[i])) {
                add(before[i].bounds);
                add(after[i].bounds);
            }
        return damage;
    }
    // Commands came or went: match the rest by who drew them.
    std::unordered_map<uint64_t, size_t> oldIndex;
    oldIndex.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        oldIndex[before[i].key] = i;
    std::vector<bool> matched(before.size(), false);
    size_t previous = 0;
    bool any = false;
    for (const DrawCommand& c : after) {
        auto it = oldIndex.find(c.key);
        if (it == oldIndex.end() || matched[it->second]) {
            add(c.bounds);
            continue;
        }
        const size_t i = it->second;
        if (any && i < previous)
            return Rect{-1e9f, -1e9f, 2e9f, 2e9f}; // reordered: everything
        previous = i;
        any = true;
        matched[i] = true;
        if (!(before[i] == c)) {
            add(before[i].bounds);
            add(c.bounds);
        }
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i])
            add(before[i].bounds);
    return damage;
}

Rect PixelAligned(Rect r, Vec2 size) {
    const float x0 = std::clamp(std::floor(r.xMin()), 0.0f, size.x);
    const float y0 = std::clamp(std::floor(r.yMin()), 0.0f, size.y);
    const float x1 = std::clamp(std::ceil(r.xMax()), 0.0f, size.x);
    const float y1 = std::clamp(std::ceil(r.yMax()), 0.0f, size.y);
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

} // namespace Engine::Detail
