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

// Cuts an open line (painter pixels) down to the one stretch of it that reaches `visible`, with a
// whole segment more at each end: a long line (the map's route past every card) is stroked only
// where it can be seen. The ends it gets lie a segment outside, so their caps cannot reach in
// where joins were, and one stretch is stroked in one piece, so a see-through line never blends
// twice over itself. Nothing is left when no segment comes near.
void KeepSeenStretch(std::vector<Vec2>& pts, const StrokeStyle& s, Rect visible) {
    if (pts.size() < 3)
        return;
    const float reach = 0.5f * s.width * std::max(s.miterLimit, 2.0f) + 2;
    const Rect near = Rect::MinMaxRect(visible.xMin() - reach, visible.yMin() - reach, visible.xMax() + reach,
                                       visible.yMax() + reach);
    size_t first = pts.size(), last = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Rect seg = Rect::MinMaxRect(std::min(pts[i].x, pts[i + 1].x), std::min(pts[i].y, pts[i + 1].y),
                                          std::max(pts[i].x, pts[i + 1].x), std::max(pts[i].y, pts[i + 1].y));
        if (seg.xMax() >= near.xMin() && seg.xMin() <= near.xMax() && seg.yMax() >= near.yMin() &&
            seg.yMin() <= near.yMax()) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == pts.size()) {
        pts.clear();
        return;
    }
    // Segments first..last reach in; one more on each side keeps their outer joins.
    const size_t from = first > 0 ? first - 1 : 0;
    const size_t to = std::min(last + 2, pts.size() - 1); // last point kept
    if (from == 0 && to == pts.size() - 1)
        return;
    pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(to) + 1, pts.end());
    pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(from));
}

void PaintOne(Painter& painter, const DrawCommand& c, float targetHeight, const Rect* visible) {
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
            if (p.plain && visible && !s.closed)
                KeepSeenStretch(pts, s, *visible);
            if (!pts.empty())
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
    if (hasClip) {
        b = Intersect(b, clip);
        // Content a scroll view's viewport cuts away entirely is not drawn at all (the map's cards
        // scrolled out of view): the command goes again. Its number among the component's
        // commands stays used, so the others keep their keys.
        if (b.width <= 0 || b.height <= 0) {
            commands->pop_back();
            return;
        }
    }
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
        // What of the target this command can reach: the damage and its own clip.
        Rect visible;
        const bool bounded = damage || c.hasClip;
        if (damage && c.hasClip)
            visible = Intersect(*damage, c.clip);
        else if (bounded)
            visible = damage ? *damage : c.clip;
        PaintOne(painter, c, targetHeight, bounded ? &visible : nullptr);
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

namespace {

float Area(Rect r) {
    return r.width > 0 && r.height > 0 ? r.width * r.height : 0;
}

// Past this many moved commands, each one's whole bounds count instead of its overlaps with the
// commands it changed places with (a handful of moves is the usual case: a piece picked up).
constexpr size_t kMaxPairedMoves = 32;

// The positions in `seq` of one longest increasing run (not necessarily contiguous).
std::vector<bool> InLongestIncreasing(const std::vector<size_t>& seq) {
    std::vector<size_t> tails;                          // positions in seq: the smallest tail of each length
    std::vector<size_t> before(seq.size(), SIZE_MAX); // the position preceding each in its run
    for (size_t k = 0; k < seq.size(); ++k) {
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[k],
                                   [&](size_t pos, size_t value) { return seq[pos] < value; });
        if (it != tails.begin())
            before[k] = *(it - 1);
        if (it == tails.end())
            tails.push_back(k);
        else
            *it = k;
    }
    std::vector<bool> in(seq.size(), false);
    for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k])
        in[k] = true;
    return in;
}

} // namespace

std::vector<Rect> Damage(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after) {
    std::vector<Rect> damage;
    auto add = [&](Rect r) {
        if (r.width > 0 && r.height > 0)
            damage.push_back(r);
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
    // Commands came, went or moved: match the rest by who drew them.
    std::unordered_map<uint64_t, size_t> oldIndex;
    oldIndex.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        oldIndex[before[i].key] = i;
    std::vector<bool> matched(before.size(), false);
    std::vector<size_t> oldOf;   // old index of each matched command, in the new order
    std::vector<size_t> newOf;   // its new index
    for (size_t j = 0; j < after.size(); ++j) {
        const DrawCommand& c = after[j];
        auto it = oldIndex.find(c.key);
        if (it == oldIndex.end() || matched[it->second]) {
            add(c.bounds);
            continue;
        }
        const size_t i = it->second;
        matched[i] = true;
        oldOf.push_back(i);
        newOf.push_back(j);
        if (!(before[i] == c)) {
            add(before[i].bounds);
            add(c.bounds);
        }
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i])
            add(before[i].bounds);

    // A pixel looks different only where two commands that both cover it changed places. Every such
    // pair has a member outside one longest run of commands that kept their order: the moved ones.
    const std::vector<bool> kept = InLongestIncreasing(oldOf);
    std::vector<size_t> moved;
    for (size_t k = 0; k < oldOf.size(); ++k)
        if (!kept[k])
            moved.push_back(k);
    if (moved.size() > kMaxPairedMoves) {
        for (size_t k : moved) {
            add(before[oldOf[k]].bounds);
            add(after[newOf[k]].bounds);
        }
        return damage;
    }
    for (size_t m : moved)
        for (size_t o = 0; o < oldOf.size(); ++o) {
            if (o == m || (!kept[o] && o < m))
                continue; // a pair of two moved commands is looked at from the first of them
            if ((oldOf[m] < oldOf[o]) == (m < o))
                continue; // the pair kept its order
            const Rect& bm = before[oldOf[m]].bounds;
            const Rect& bo = before[oldOf[o]].bounds;
            const Rect& am = after[newOf[m]].bounds;
            const Rect& ao = after[newOf[o]].bounds;
            if (Touches(bm, bo))
                add(Intersect(bm, bo));
            if (Touches(am, ao))
                add(Intersect(am, ao));
        }
    return damage;
}

namespace {

// Painting one more box costs a clear, a clip and a walk over the command list: about what
// painting this many pixels costs.
constexpr float kPassPixels = 64 * 64;

bool Near(Rect a, Rect b) {
    if (Touches(a, b))
        return true;
    return Area(Union(a, b)) <= Area(a) + Area(b) + kPassPixels;
}

// Merges overlapping or near boxes until none are left.
void MergeNear(std::vector<Rect>& boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (Near(boxes[i], boxes[j])) {
                    boxes[i] = Union(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

} // namespace

DamagePlan PlanDamage(const std::vector<Rect>& damage, Vec2 size, size_t maxBoxes, float fullShare) {
    DamagePlan plan;
    std::vector<Rect> boxes;
    for (const Rect& r : damage) {
        const Rect p = PixelAligned(r, size);
        if (p.width <= 0 || p.height <= 0)
            continue;
        // Each new box joins the first it is near; the settling below catches chains.
        bool joined = false;
        for (Rect& b : boxes)
            if (Near(b, p)) {
                b = Union(b, p);
                joined = true;
                break;
            }
        if (!joined)
            boxes.push_back(p);
    }
    MergeNear(boxes);
    maxBoxes = std::max<size_t>(maxBoxes, 1);
    while (boxes.size() > maxBoxes) {
        size_t bi = 0, bj = 1;
        float growth = INFINITY;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const float g = Area(Union(boxes[i], boxes[j])) - Area(boxes[i]) - Area(boxes[j]);
                if (g < growth) {
                    growth = g;
                    bi = i;
                    bj = j;
                }
            }
        boxes[bi] = Union(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
        MergeNear(boxes);
    }
    if (boxes.empty())
        return plan;
    float separate = 0, covered = 0;
    Rect all = boxes[0];
    for (const Rect& b : boxes) {
        covered += Area(b);
        all = Union(all, b);
    }
    separate = covered + kPassPixels * static_cast<float>(boxes.size());
    if (boxes.size() > 1 && Area(all) + kPassPixels <= separate) {
        boxes = {all};
        covered = Area(all);
    }
    if (covered > fullShare * size.x * size.y) {
        plan.full = true;
        return plan;
    }
    plan.boxes = std::move(boxes);
    plan.bounds = all;
    return plan;
}

Rect PixelAligned(Rect r, Vec2 size) {
    const float x0 = std::clamp(std::floor(r.xMin()), 0.0f, size.x);
    const float y0 = std::clamp(std::floor(r.yMin()), 0.0f, size.y);
    const float x1 = std::clamp(std::ceil(r.xMax()), 0.0f, size.x);
    const float y1 = std::clamp(std::ceil(r.yMax()), 0.0f, size.y);
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

} // namespace Engine::Detail
