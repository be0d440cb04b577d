#include "engine/render/painter.h"

#include "engine/core/log.h"
#include "engine/math/checked_cast.h"
#include "engine/math/mathf.h"
#include "engine/render/internal/font_face.h"
#include "engine/render/internal/plain_shapes.h"
#include "engine/render/internal/surfaces.h"
#include "engine/render/internal/turned_raster_cache.h"
#include "engine/render/internal/vector_document.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace Engine {
namespace {

constexpr double kPi = std::numbers::pi;

inline bool Invisible(ColorRGBA c) {
    return !(c.a > 0.0f);
}

inline void SetColor(cairo_t* cr, ColorRGBA c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f));
}

inline bool IsWhite(ColorRGBA c) {
    return c.r >= 1.0f && c.g >= 1.0f && c.b >= 1.0f;
}

// ---- Tinting --------------------------------------------------------------------------------
// Cairo has no per-channel colour multiply, so a tinted picture is a premultiplied copy with its
// colour channels scaled. The copy hangs off the source surface and lives as long as it does;
// a tween that keeps changing the tint rebuilds it, a steady tint costs nothing per frame.

struct TintCopy {
    uint32_t tint = 0;
    uint64_t version = 0;
    cairo_surface_t* surface = nullptr;
};

const cairo_user_data_key_t kTintKey{};

void DestroyTintCopy(void* p) {
    auto* copy = static_cast<TintCopy*>(p);
    cairo_surface_destroy(copy->surface);
    delete copy;
}

uint32_t PackRgb(ColorRGBA c) {
    auto b = c.ToBytes();
    return (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
}

void MultiplyInto(cairo_surface_t* src, cairo_surface_t* dst, uint32_t tint) {
    cairo_surface_flush(src);
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    const uint8_t* s = cairo_image_surface_get_data(src);
    uint8_t* d = cairo_image_surface_get_data(dst);
    const uint32_t tr = (tint >> 16) & 0xff, tg = (tint >> 8) & 0xff, tb = tint & 0xff;
    auto mul = [](uint32_t c, uint32_t t) {
        uint32_t v = c * t + 128;
        return (v + (v >> 8)) >> 8;
    };
    const bool opaqueFormat = cairo_image_surface_get_format(src) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < h; ++y) {
        const uint8_t* sr = s + static_cast<size_t>(y) * ss;
        uint8_t* dr = d + static_cast<size_t>(y) * ds;
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            std::memcpy(&p, sr + 4 * x, 4);
            const uint32_t a = opaqueFormat ? 0xffu : p >> 24;
            p = (a << 24) | (mul((p >> 16) & 0xff, tr) << 16) | (mul((p >> 8) & 0xff, tg) << 8) |
                mul(p & 0xff, tb);
            std::memcpy(dr + 4 * x, &p, 4);
        }
    }
    cairo_surface_mark_dirty(dst);
}

// Returns a surface (one reference for the caller) showing `src` multiplied by `tint`'s colour.
// `version` tells a changed source apart; 0 means "never reuse".
cairo_surface_t* TintedSurface(cairo_surface_t* src, ColorRGBA tint, uint64_t version) {
    const uint32_t key = PackRgb(tint);
    auto* copy = static_cast<TintCopy*>(cairo_surface_get_user_data(src, &kTintKey));
    if (copy != nullptr && version != 0 && copy->tint == key && copy->version == version) {
        return cairo_surface_reference(copy->surface);
    }
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    MultiplyInto(src, dst, key);
    if (version != 0) {
        auto* fresh = new TintCopy{key, version, cairo_surface_reference(dst)};
        if (cairo_surface_set_user_data(src, &kTintKey, fresh, DestroyTintCopy) != CAIRO_STATUS_SUCCESS) {
            DestroyTintCopy(fresh);
        }
    }
    return dst;
}

// A picture to draw: a surface and the part of it in surface pixels.
struct Source {
    cairo_surface_t* surface = nullptr;
    Rect part;
    uint64_t version = 0; // for the tint copy; 0 when the content may change without notice
};

// Scale from user space to device pixels along the user x and y axes.
void DeviceScale(cairo_t* cr, double& sx, double& sy) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    sx = std::hypot(m.xx, m.yx);
    sy = std::hypot(m.xy, m.yy);
}

// True when the user axes are not the target's axes: a picture drawn now would be turned.
bool Turned(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double size = std::abs(m.xx) + std::abs(m.yy) + std::abs(m.xy) + std::abs(m.yx);
    return std::abs(m.xy) + std::abs(m.yx) > 1e-6 * size;
}

cairo_line_join_t JoinOf(Detail::PlainShape::Join j) {
    switch (j) {
    case Detail::PlainShape::Join::Round:
        return CAIRO_LINE_JOIN_ROUND;
    case Detail::PlainShape::Join::Bevel:
        return CAIRO_LINE_JOIN_BEVEL;
    case Detail::PlainShape::Join::Miter:
        break;
    }
    return CAIRO_LINE_JOIN_MITER;
}

cairo_line_cap_t CapOf(Detail::PlainShape::Cap c) {
    switch (c) {
    case Detail::PlainShape::Cap::Round:
        return CAIRO_LINE_CAP_ROUND;
    case Detail::PlainShape::Cap::Square:
        return CAIRO_LINE_CAP_SQUARE;
    case Detail::PlainShape::Cap::Butt:
        break;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_filter_t FilterFor(double scaleX, double scaleY) {
    // Bilinear is right down to half size; below that it skips source pixels and shimmers.
    return (scaleX < 0.5 || scaleY < 0.5) ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

} // namespace

struct Painter::Impl {
    enum class PushKind : uint8_t { Clip, Transform };

    cairo_t* cr = nullptr;
    RenderTexture* target = nullptr;
    std::vector<PushKind> stack;
    std::vector<cairo_glyph_t> glyphBuffer;

    // Draws `part` of `src` onto `dest` (user space), with `alpha` and an optional clip path
    // already set by the caller. `tint` is applied by a tinted copy when not white.
    void DrawPart(const Source& src, Rect part, Rect dest, ColorRGBA tint) {
        if (dest.width == 0 || dest.height == 0 || part.width <= 0 || part.height <= 0 || Invisible(tint)) {
            return;
        }
        cairo_surface_t* surface = src.surface;
        cairo_surface_t* tinted = nullptr;
        if (!IsWhite(tint)) {
            tinted = TintedSurface(src.surface, tint, src.version);
            surface = tinted;
        }
        const double sx = part.width / dest.width, sy = part.height / dest.height;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_matrix_t m;
        cairo_matrix_init(&m, sx, 0, 0, sy, part.x - dest.x * sx, part.y - dest.y * sy);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        double dx = 1, dy = 1;
        DeviceScale(cr, dx, dy);
        cairo_pattern_set_filter(pattern, FilterFor(dx / std::abs(sx), dy / std::abs(sy)));
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
        if (tint.a >= 1.0f) {
            cairo_fill(cr);
        } else {
            cairo_save(cr);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, std::clamp(tint.a, 0.0f, 1.0f));
            cairo_restore(cr);
        }
        cairo_pattern_destroy(pattern);
        if (tinted != nullptr) {
            cairo_surface_destroy(tinted);
        }
    }

    // Draws a plain vector picture turned over `dest`: its view box centred in its own size, the own
    // size stretched over `dest`, as the raster path would show it. A tint multiplies the colours.
    // A placement drawn the second time in a short while is kept as a raster of its box on the
    // target and copied from then on; otherwise the outlines are filled and stroked, and a
    // translucent tint over more than one paint blends the picture as one, in a layer no larger than
    // its box on the target.
    void DrawShapes(const Detail::PlainShapes& s, Rect dest, ColorRGBA tint) {
        if (!(s.width > 0) || !(s.height > 0) || !(s.viewBox.width > 0) || !(s.viewBox.height > 0)) {
            return;
        }
        // A rectangle too small to show or beyond any target draws nothing: its scale would leave the
        // range Cairo accepts, which stops the context for the rest of the frame.
        auto sane = [](float v, float low) { return std::isfinite(v) && std::abs(v) >= low && std::abs(v) <= 1e7f; };
        if (!sane(dest.width, 1e-3f) || !sane(dest.height, 1e-3f) || !sane(dest.x, 0) || !sane(dest.y, 0)) {
            return;
        }
        const double alpha = std::clamp(tint.a, 0.0f, 1.0f);
        cairo_matrix_t m; // document units → target pixels
        cairo_save(cr);
        MapShapes(s, dest);
        cairo_get_matrix(cr, &m);
        cairo_restore(cr);
        if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || std::abs(m.x0) > 1e7 || std::abs(m.y0) > 1e7) {
            return;
        }
        const double ox = std::floor(m.x0), oy = std::floor(m.y0);
        const Detail::TurnedRasterKey key{m.xx, m.yx, m.xy, m.yy, m.x0 - ox, m.y0 - oy, tint.r, tint.g, tint.b};
        Detail::TurnedRasterCache& cache = Detail::TurnedRasterCache::Shared();
        const uint64_t owner = s.rasters.id();
        Detail::TurnedRasterCache::Found kept = cache.Find(owner, key);
        if (kept.surface == nullptr && cache.MissedBefore(owner, key)) {
            kept = MakeTurnedRaster(s, owner, m, ox, oy, tint);
            if (kept.surface != nullptr) {
                cache.Keep(owner, key, cairo_surface_reference(kept.surface), kept.x, kept.y);
            }
        }
        if (kept.surface != nullptr) {
            // Whole-pixel placement: a plain copy, no resampling.
            const double x = ox + kept.x, y = oy + kept.y;
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, kept.surface, x, y);
            cairo_rectangle(cr, x, y, cairo_image_surface_get_width(kept.surface),
                            cairo_image_surface_get_height(kept.surface));
            if (alpha >= 1.0) {
                cairo_fill(cr);
            } else {
                cairo_clip(cr);
                cairo_paint_with_alpha(cr, alpha);
            }
            cairo_restore(cr);
            cairo_surface_destroy(kept.surface);
            return;
        }
        const bool layer = tint.a < 1.0f && s.PaintCount() > 1;
        cairo_save(cr);
        if (layer) {
            ClipToDeviceBox(dest);
            cairo_push_group(cr);
        }
        MapShapes(s, dest);
        PaintShapes(cr, s, tint, layer ? 1.0 : alpha);
        if (layer) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }

    // Maps document units of `s` onto `dest` in the current user space.
    void MapShapes(const Detail::PlainShapes& s, Rect dest) {
        cairo_translate(cr, dest.x, dest.y);
        cairo_scale(cr, dest.width / s.width, dest.height / s.height);
        const Rect vb = s.viewBox;
        const double k = std::min(s.width / vb.width, s.height / vb.height);
        cairo_translate(cr, (s.width - vb.width * k) / 2, (s.height - vb.height * k) / 2);
        cairo_scale(cr, k, k);
        cairo_translate(cr, -vb.x, -vb.y);
    }

    // The picture drawn opaque (the tint's colour, no alpha) into a raster of its box on the target,
    // at the same sub-pixel placement; x and y are the box's offset from (ox, oy). Null for an empty
    // box, one larger than the target could show, or one the cache has no room for.
    Detail::TurnedRasterCache::Found MakeTurnedRaster(const Detail::PlainShapes& s, uint64_t owner,
                                                      const cairo_matrix_t& m, double ox, double oy, ColorRGBA tint) {
        const double scale = std::sqrt(m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Detail::PlainShape& shape : s.shapes) {
            const double reach = shape.stroked ? shape.reach * scale : 0;
            for (const Vec2& p : shape.points) {
                const double x = m.xx * p.x + m.xy * p.y + (m.x0 - ox), y = m.yx * p.x + m.yy * p.y + (m.y0 - oy);
                x0 = std::min(x0, x - reach), x1 = std::max(x1, x + reach);
                y0 = std::min(y0, y - reach), y1 = std::max(y1, y + reach);
            }
        }
        // A pixel of room for the anti-aliased edge.
        const double bx = std::floor(x0) - 1, by = std::floor(y0) - 1;
        const double w = std::ceil(x1) + 1 - bx, h = std::ceil(y1) + 1 - by;
        const double limit = 2.0 * std::max(target->width(), target->height());
        if (!(w > 0 && h > 0) || w > limit || h > limit) {
            return {};
        }
        const size_t bytes = static_cast<size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(w))) *
                             static_cast<size_t>(h);
        if (!Detail::TurnedRasterCache::Shared().MakeRoomFor(owner, bytes)) {
            return {};
        }
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return {};
        }
        cairo_t* c = cairo_create(surface);
        cairo_matrix_t placed = m;
        placed.x0 = m.x0 - ox - bx;
        placed.y0 = m.y0 - oy - by;
        cairo_set_matrix(c, &placed);
        PaintShapes(c, s, ColorRGBA{tint.r, tint.g, tint.b, 1}, 1.0);
        cairo_destroy(c);
        cairo_surface_flush(surface);
        return {surface, static_cast<int>(bx), static_cast<int>(by)};
    }

    // Fills and strokes the outlines of `s` in the current user space of `c`, colours multiplied by
    // `tint` and their alpha by `alpha`.
    static void PaintShapes(cairo_t* c, const Detail::PlainShapes& s, ColorRGBA tint, double alpha) {
        auto source = [&](ColorRGBA col) {
            cairo_set_source_rgba(c, col.r * std::clamp(tint.r, 0.0f, 1.0f), col.g * std::clamp(tint.g, 0.0f, 1.0f),
                                  col.b * std::clamp(tint.b, 0.0f, 1.0f), col.a * alpha);
        };
        for (const Detail::PlainShape& shape : s.shapes) {
            const bool fill = shape.filled && shape.fill.a > 0;
            const bool stroke = shape.stroked && shape.stroke.a > 0;
            if (!fill && !stroke) {
                continue;
            }
            cairo_new_path(c);
            cairo_move_to(c, shape.points[0].x, shape.points[0].y);
            for (size_t i = 1; i < shape.points.size(); ++i) {
                cairo_line_to(c, shape.points[i].x, shape.points[i].y);
            }
            cairo_close_path(c);
            if (fill) {
                cairo_set_fill_rule(c, shape.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                source(shape.fill);
                cairo_fill_preserve(c);
            }
            if (stroke) {
                cairo_set_line_width(c, shape.strokeWidth);
                cairo_set_line_join(c, JoinOf(shape.join));
                cairo_set_line_cap(c, CapOf(shape.cap));
                cairo_set_miter_limit(c, shape.miterLimit);
                cairo_set_dash(c, shape.dashes.data(), static_cast<int>(shape.dashes.size()), shape.dashOffset);
                source(shape.stroke);
                cairo_stroke_preserve(c);
            }
        }
        cairo_new_path(c);
        cairo_set_dash(c, nullptr, 0, 0);
    }

    // Clips to the whole target pixels that `rect` (user space) covers, as an upright box, so a
    // layer pushed next is no larger than that.
    void ClipToDeviceBox(Rect rect) {
        double xs[4] = {rect.x, rect.x + rect.width, rect.x, rect.x + rect.width};
        double ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
        for (int i = 0; i < 4; ++i) {
            cairo_user_to_device(cr, &xs[i], &ys[i]);
        }
        const double x0 = std::floor(*std::min_element(xs, xs + 4)), x1 = std::ceil(*std::max_element(xs, xs + 4));
        const double y0 = std::floor(*std::min_element(ys, ys + 4)), y1 = std::ceil(*std::max_element(ys, ys + 4));
        cairo_matrix_t saved;
        cairo_get_matrix(cr, &saved);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        cairo_set_matrix(cr, &saved);
    }

    // 9-slice: corners keep their size (scaled by borderScale, shrunk if the destination is too
    // small), edges stretch along one axis, the middle along both.
    void DrawSliced(const Source& src, SpriteBorder border, float toSource, Rect dest, float borderScale,
                    ColorRGBA tint) {
        float l = border.left * borderScale, r = border.right * borderScale;
        float t = border.top * borderScale, b = border.bottom * borderScale;
        const float w = std::abs(dest.width), h = std::abs(dest.height);
        if (l + r > w && l + r > 0) {
            const float k = w / (l + r);
            l *= k, r *= k;
        }
        if (t + b > h && t + b > 0) {
            const float k = h / (t + b);
            t *= k, b *= k;
        }
        // Split lines are rounded to whole pixels so that neighbouring patches leave no seam.
        const float dxs[4] = {dest.x, std::round(dest.x + l), std::round(dest.x + w - r), dest.x + w};
        const float dys[4] = {dest.y, std::round(dest.y + t), std::round(dest.y + h - b), dest.y + h};
        const Rect& p = src.part;
        const float sxs[4] = {p.x, p.x + border.left * toSource, p.x + p.width - border.right * toSource,
                              p.x + p.width};
        const float sys[4] = {p.y, p.y + border.top * toSource, p.y + p.height - border.bottom * toSource,
                              p.y + p.height};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect part = Rect::MinMaxRect(sxs[col], sys[row], sxs[col + 1], sys[row + 1]);
                const Rect d = Rect::MinMaxRect(dxs[col], dys[row], dxs[col + 1], dys[row + 1]);
                if (d.width > 0 && d.height > 0) {
                    DrawPart(src, part, d, tint);
                }
            }
        }
    }

    // Clips to the part of `dest` a filled image shows.
    void ClipFill(Rect dest, const SpriteDrawOptions& o) {
        const float amount = Clamp01(o.fillAmount);
        switch (o.fillMethod) {
        case FillMethod::Horizontal: {
            const float w = dest.width * amount;
            const float x = o.fillOrigin == FillOrigin::Right ? dest.x + dest.width - w : dest.x;
            cairo_rectangle(cr, x, dest.y, w, dest.height);
            break;
        }
        case FillMethod::Vertical: {
            const float h = dest.height * amount;
            const float y = o.fillOrigin == FillOrigin::Top ? dest.y : dest.y + dest.height - h;
            cairo_rectangle(cr, dest.x, y, dest.width, h);
            break;
        }
        case FillMethod::Radial360: {
            // Cairo angles grow clockwise on screen from +x; the wedge starts at the origin side.
            double start = kPi / 2;
            switch (o.fillOrigin) {
            case FillOrigin::Bottom:
                start = kPi / 2;
                break;
            case FillOrigin::Right:
                start = 0;
                break;
            case FillOrigin::Top:
                start = -kPi / 2;
                break;
            case FillOrigin::Left:
                start = kPi;
                break;
            }
            const Vec2 c = dest.center();
            const double radius = std::hypot(dest.width, dest.height);
            const double sweep = 2 * kPi * amount;
            if (amount >= 1.0f) {
                cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
                break;
            }
            cairo_move_to(cr, c.x, c.y);
            if (o.fillClockwise) {
                cairo_arc(cr, c.x, c.y, radius, start, start + sweep);
            } else {
                cairo_arc_negative(cr, c.x, c.y, radius, start, start - sweep);
            }
            cairo_close_path(cr);
            break;
        }
        }
        cairo_clip(cr);
    }

    void Pop(PushKind kind, const char* what) {
        if (stack.empty() || stack.back() != kind) {
            Log::Error(std::string("Painter: ") + what + " without a matching push");
            return;
        }
        stack.pop_back();
        cairo_restore(cr);
    }
};

Painter::Painter(RenderTexture& target) : impl_(std::make_unique<Impl>()) {
    Detail::TurnedRasterCache::Shared().BeginFrame();
    impl_->target = &target;
    impl_->cr = cairo_create(target.Surface().surface);
    // Text is drawn from unhinted outlines so glyphs land on the positions the layout computed.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(impl_->cr, options);
    cairo_font_options_destroy(options);
}

Painter::~Painter() {
    cairo_destroy(impl_->cr);
    cairo_surface_flush(impl_->target->Surface().surface);
}

void Painter::Clear(ColorRGBA color) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Painter::FillRect(Rect rect, ColorRGBA color) {
    if (Invisible(color)) {
        return;
    }
    cairo_t* cr = impl_->cr;
    SetColor(cr, color);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr);
}

void Painter::FillRoundedRect(Rect rect, float radius, ColorRGBA color) {
    if (Invisible(color)) {
        return;
    }
    const float r = std::clamp(radius, 0.0f, std::min(std::abs(rect.width), std::abs(rect.height)) * 0.5f);
    if (r <= 0) {
        FillRect(rect, color);
        return;
    }
    cairo_t* cr = impl_->cr;
    const double x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

void Painter::FillPolygon(std::span<const Vec2> points, ColorRGBA color) {
    if (points.size() < 3 || Invisible(color)) {
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].x, points[i].y);
    }
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

void Painter::StrokePolyline(std::span<const Vec2> points, const StrokeStyle& style, ColorRGBA color) {
    if (points.empty() || Invisible(color) || !(style.width > 0)) {
        return;
    }
    cairo_t* cr = impl_->cr;
    cairo_set_line_width(cr, style.width);
    cairo_set_line_join(cr, style.join == LineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                            : style.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, style.cap == LineCap::Butt     ? CAIRO_LINE_CAP_BUTT
                           : style.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_ROUND);
    cairo_set_miter_limit(cr, std::max(1.0f, style.miterLimit));
    cairo_move_to(cr, points[0].x, points[0].y);
    if (points.size() == 1) {
        // A zero-length segment makes Cairo draw the cap shape: a dot where a single point was touched.
        cairo_line_to(cr, points[0].x, points[0].y);
    }
    for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].x, points[i].y);
    }
    if (style.closed && points.size() > 2) {
        cairo_close_path(cr);
    }
    SetColor(cr, color);
    cairo_stroke(cr);
}

void Painter::DrawSprite(const Sprite& sprite, Rect dest, const SpriteDrawOptions& options) {
    if (Invisible(options.tint) || dest.width == 0 || dest.height == 0) {
        return;
    }
    if (options.filled && options.fillAmount <= 0) {
        return;
    }
    cairo_t* cr = impl_->cr;
    const bool turned = options.rotation != 0 && std::isfinite(options.rotation);
    const bool clipped = options.filled;
    if (turned || clipped) {
        cairo_save(cr);
    }
    if (turned) {
        const Vec2 pivot = sprite.pivot();
        const double px = dest.x + pivot.x * dest.width, py = dest.y + (1 - pivot.y) * dest.height;
        cairo_translate(cr, px, py);
        cairo_rotate(cr, -options.rotation * kDeg2Rad);
        cairo_translate(cr, -px, -py);
    }
    if (clipped) {
        impl_->ClipFill(dest, options);
    }

    // A turned picture made of plain polygons is drawn as paths: resampling its upright raster would
    // visit every pixel of the turned bounding box, most of it transparent.
    if (const Detail::PlainShapes* shapes = sprite.plainShapes(); shapes != nullptr && !options.sliced && Turned(cr)) {
        impl_->DrawShapes(*shapes, dest, options.tint);
        if (turned || clipped) {
            cairo_restore(cr);
        }
        return;
    }

    Source src;
    float toSource = 1; // source pixels per sprite pixel
    if (Detail::VectorDocument* doc = sprite.vectorDocument()) {
        double dx = 1, dy = 1;
        DeviceScale(cr, dx, dy);
        const Vec2 own = sprite.PixelSize();
        // No raster needs more pixels than twice the target's larger side: a sprite drawn larger
        // than that is never seen whole. A huge rectangle or document gets that, not a wrapped size.
        const int cap =
            std::clamp(2 * std::max(impl_->target->width(), impl_->target->height()), 1, kMaxTextureSide);
        int rw, rh;
        if (options.sliced) {
            // The border keeps its pixel size, so the raster follows the sprite's own size at the
            // border's scale on screen rather than the stretched destination.
            rw = ClampedCast<int>(std::ceil(own.x * options.borderScale * dx - 0.01), 0, cap);
            rh = ClampedCast<int>(std::ceil(own.y * options.borderScale * dy - 0.01), 0, cap);
        } else {
            rw = ClampedCast<int>(std::ceil(std::abs(dest.width) * dx - 0.01), 0, cap);
            rh = ClampedCast<int>(std::ceil(std::abs(dest.height) * dy - 0.01), 0, cap);
        }
        Detail::VectorDocument::Raster& raster = doc->RasterAt(rw, rh);
        src.surface = raster.surface;
        src.part = Rect{0, 0, static_cast<float>(raster.width), static_cast<float>(raster.height)};
        src.version = 1; // rasters never change
        toSource = own.x > 0 ? static_cast<float>(raster.width) / own.x : 1.0f;
    } else {
        const std::shared_ptr<const Texture>& texture = sprite.texture();
        if (!texture || texture->width() == 0 || texture->height() == 0) {
            if (turned || clipped) {
                cairo_restore(cr);
            }
            return;
        }
        src.surface = texture->Surface().surface;
        src.part = sprite.rect();
        src.version = texture->version();
    }

    if (options.sliced && !sprite.border().IsZero()) {
        impl_->DrawSliced(src, sprite.border(), toSource, dest, options.borderScale, options.tint);
    } else {
        impl_->DrawPart(src, src.part, dest, options.tint);
    }
    if (turned || clipped) {
        cairo_restore(cr);
    }
}

void Painter::DrawTexture(const Texture& texture, Rect dest, ColorRGBA tint, Rect uv) {
    if (texture.width() == 0 || texture.height() == 0) {
        return;
    }
    const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    Source src{texture.Surface().surface, Rect{uv.x * w, uv.y * h, uv.width * w, uv.height * h},
               texture.version()};
    impl_->DrawPart(src, src.part, dest, tint);
}

void Painter::DrawRenderTexture(const RenderTexture& texture, Rect dest, ColorRGBA tint, Rect uv) {
    if (texture.width() == 0 || texture.height() == 0 || &texture == impl_->target) {
        return;
    }
    const float w = static_cast<float>(texture.width()), h = static_cast<float>(texture.height());
    cairo_surface_t* surface = texture.Surface().surface;
    cairo_surface_flush(surface);
    Source src{surface, Rect{uv.x * w, uv.y * h, uv.width * w, uv.height * h}, 0};
    impl_->DrawPart(src, src.part, dest, tint);
}

void Painter::DrawText(const TextLayout& layout, Vec2 topLeft, ColorRGBA color) {
    // A zero or broken size would make the font matrix singular, which stops the context for good.
    if (layout.glyphs.empty() || Invisible(color) || !(layout.fontSize > 0) ||
        !std::isfinite(layout.fontSize)) {
        return;
    }
    cairo_t* cr = impl_->cr;
    std::vector<cairo_glyph_t>& buf = impl_->glyphBuffer;
    cairo_set_font_size(cr, layout.fontSize);
    const size_t n = layout.glyphs.size();
    int currentFont = -1;
    size_t i = 0;
    while (i < n) {
        // One show call per stretch of glyphs that share a font and a colour.
        const LaidOutGlyph& first = layout.glyphs[i];
        size_t j = i + 1;
        while (j < n && layout.glyphs[j].font == first.font && layout.glyphs[j].color == first.color) {
            ++j;
        }
        ColorRGBA c = color;
        if (first.color != 0 && first.color < layout.colors.size()) {
            c = layout.colors[first.color];
            c.a *= color.a;
        }
        if (!Invisible(c) && first.font < layout.fonts.size()) {
            if (currentFont != first.font) {
                cairo_set_font_face(cr, layout.fonts[first.font]->Face().cairoFace);
                cairo_set_font_size(cr, layout.fontSize);
                currentFont = first.font;
            }
            buf.resize(j - i);
            for (size_t k = i; k < j; ++k) {
                buf[k - i] = {layout.glyphs[k].glyph, topLeft.x + layout.glyphs[k].x,
                              topLeft.y + layout.glyphs[k].y};
            }
            SetColor(cr, c);
            cairo_show_glyphs(cr, buf.data(), static_cast<int>(buf.size()));
        }
        i = j;
    }
}

void Painter::PushClipRect(Rect rect) {
    cairo_save(impl_->cr);
    cairo_rectangle(impl_->cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(impl_->cr);
    impl_->stack.push_back(Impl::PushKind::Clip);
}

void Painter::PopClipRect() {
    impl_->Pop(Impl::PushKind::Clip, "PopClipRect");
}

void Painter::PushTransform() {
    cairo_save(impl_->cr);
    impl_->stack.push_back(Impl::PushKind::Transform);
}

// NOTE: a non-finite or singular transform puts the Cairo context into an error state that ignores
// all later drawing, so such transforms are refused here.
void Painter::Translate(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::Error("Painter::Translate: non-finite offset ignored");
        return;
    }
    cairo_translate(impl_->cr, offset.x, offset.y);
}

void Painter::Rotate(float degrees) {
    if (!std::isfinite(degrees)) {
        Log::Error("Painter::Rotate: non-finite angle ignored");
        return;
    }
    cairo_rotate(impl_->cr, -degrees * kDeg2Rad);
}

void Painter::Scale(Vec2 factors) {
    if (factors.x == 0 || factors.y == 0 || !std::isfinite(factors.x) || !std::isfinite(factors.y)) {
        Log::Error("Painter::Scale: zero or non-finite scale ignored");
        return;
    }
    cairo_scale(impl_->cr, factors.x, factors.y);
}

void Painter::PopTransform() {
    impl_->Pop(Impl::PushKind::Transform, "PopTransform");
}

int Painter::depth() const {
    return static_cast<int>(impl_->stack.size());
}

} // namespace Engine
