#include "engine/ui/scene_renderer.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/checked_cast.h"
#include "engine/render/image_codec.h"
#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/internal/component_kind.h"
#include "engine/ui/internal/frame_builder.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/ui_raw_image.h"

#include <algorithm>

namespace Engine {

namespace {

// A partial redraw pays off while the changed boxes are a modest part of the picture; beyond that
// one clear and a full pass are cheaper than testing every command against the box.
constexpr float kPartialShare = 0.6f;
// Changes far apart are drawn as separate boxes, up to this many (then the nearest are merged).
constexpr size_t kMaxDamageBoxes = 8;

// What a screen frame draws, gathered in one pass over the running components (it runs every
// frame, over every component of the open scenes).
struct Sources {
    std::vector<SpriteDisplay*> displays;
    std::vector<Canvas*> canvases; // root screen canvases, in drawing order
};

// A camera's picture that the screen shows through a raw image is drawn again first, so what the
// screen shows of it is current. Cameras whose picture nothing on the screen shows render only
// when asked.
Sources GatherAndRefreshCameraPictures() {
    Sources out;
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt)
        return out;
    std::vector<const RenderTexture*> shown;
    std::vector<Camera*> cameras;
    for (UIRawImage* raw : Detail::ActiveOfKind<UIRawImage>(*rt))
        if (raw->isActiveAndEnabled() && raw->renderTexture())
            shown.push_back(raw->renderTexture().get());
    for (SpriteDisplay* d : Detail::ActiveOfKind<SpriteDisplay>(*rt))
        if (d->isActiveAndEnabled() && !d->IsDestroyPending())
            out.displays.push_back(d);
    // As Canvas::RootCanvasesInDrawOrder picks them.
    for (Canvas* canvas : Detail::ActiveOfKind<Canvas>(*rt))
        if (canvas->isActiveAndEnabled() && !canvas->IsDestroyPending() && canvas->isRootCanvas() &&
            !canvas->isOffScreen())
            out.canvases.push_back(canvas);
    for (Camera* cam : Detail::ActiveOfKind<Camera>(*rt))
        if (cam->isActiveAndEnabled() && cam->targetTexture())
            cameras.push_back(cam);
    std::stable_sort(out.canvases.begin(), out.canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder() < b->sortOrder(); });
    for (Camera* cam : cameras)
        if (std::find(shown.begin(), shown.end(), cam->targetTexture().get()) != shown.end())
            cam->Render();
    return out;
}

} // namespace

SceneRenderer& SceneRenderer::Shared() {
    static SceneRenderer renderer;
    return renderer;
}

SceneRenderer::SceneRenderer()
    : m_last(std::make_unique<std::vector<Detail::DrawCommand>>()),
      m_next(std::make_unique<std::vector<Detail::DrawCommand>>()) {}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Invalidate() {
    m_valid = false;
}

void SceneRenderer::Reset() {
    m_frame.reset();
    m_last->clear();
    m_next->clear();
    m_valid = false;
    m_pixelsValid = false;
    m_pixels.clear();
    m_stats = {};
}

void SceneRenderer::MarkRenderTextureChanged(const RenderTexture* texture) {
    Detail::MarkRenderTextureChanged(texture);
}

const RenderTexture& SceneRenderer::RenderFrame() {
    ++m_stats.frames;
    const Sources sources = GatherAndRefreshCameraPictures();
    const Vec2 size = Canvas::ScreenSize();
    const int w = ClampedCast<int>(size.x, 0, kMaxTextureSide),
              h = ClampedCast<int>(size.y, 0, kMaxTextureSide);
    if (!m_frame || m_frame->width() != w || m_frame->height() != h) {
        m_frame = std::make_unique<RenderTexture>(w, h);
        m_valid = false;
    }
    Detail::FrameView view;
    view.targetSize = size;
    view.screenSize = size;
    view.spriteDisplays = &sources.displays;
    view.rootCanvases = &sources.canvases;
    ColorRGBA background = defaultBackground;
    if (Camera* main = Camera::main()) {
        background = main->backgroundColor();
        view.orthographicSize = main->orthographicSize();
        if (main->aspect() > 0)
            view.pixelsPerUnit = {size.x / (2 * main->orthographicSize() * main->aspect()),
                                  size.y / (2 * main->orthographicSize())};
        const Vec3 p = main->transform().position();
        view.cameraPosition = {p.x, p.y};
    }
    Detail::BuildFrame(view, *m_next);
    m_stats.commands = m_next->size();

    Detail::DamagePlan plan;
    plan.full = !m_valid || m_alwaysRedraw || !(background == m_lastBackground) || background.a < 1;
    if (!plan.full) {
        plan = Detail::PlanDamage(Detail::Damage(*m_last, *m_next), size, kMaxDamageBoxes, kPartialShare);
        if (!plan.full && plan.boxes.empty()) {
            ++m_stats.reused;
            std::swap(m_last, m_next);
            return *m_frame;
        }
    }
    {
        Painter painter(*m_frame);
        if (plan.full) {
            painter.Clear(background);
            // The whole target as the damage: commands wholly off the picture (map cards scrolled
            // out of view) are skipped before the painter walks them.
            const Rect whole = Rect::MinMaxRect(0, 0, size.x, size.y);
            m_stats.painted = Detail::PaintCommands(painter, *m_next, &whole, size.y);
            ++m_stats.fullRedraws;
        } else {
            // Each box is cleared and drawn from the whole list in order, clipped to itself, so
            // it ends up as a full redraw would leave it: byte for byte, but for a turned picture
            // the box cuts through, whose resampling rounds by the part drawn (a level or two of
            // a channel, never seen).
            m_stats.painted = 0;
            for (const Rect& box : plan.boxes) {
                painter.PushClipRect(box);
                painter.FillRect(box, background);
                painter.PopClipRect();
                m_stats.painted += Detail::PaintCommands(painter, *m_next, &box, size.y);
            }
            ++m_stats.partialRedraws;
            m_stats.lastDamage = plan.bounds;
            m_stats.damageBoxes = std::move(plan.boxes);
        }
    }
    std::swap(m_last, m_next);
    m_lastBackground = background;
    m_valid = true;
    m_pixelsValid = false;
    return *m_frame;
}

const std::vector<uint8_t>& SceneRenderer::FramePixels() {
    if (!m_frame)
        RenderFrame();
    if (!m_pixelsValid) {
        m_pixels.resize(static_cast<size_t>(m_frame->width()) * m_frame->height() * 4);
        m_frame->ReadPixels(TextureFormat::RGBA32, 0, 0, m_frame->width(), m_frame->height(), m_pixels,
                            m_frame->width() * 4);
        m_pixelsValid = true;
    }
    return m_pixels;
}

bool SceneRenderer::SaveScreenshot(const std::filesystem::path& file) {
    const RenderTexture& frame = RenderFrame();
    auto png = EncodePng(frame.ToTexture(TextureFormat::RGBA32));
    if (!png) {
        Log::Error("Screenshot: the picture could not be encoded: " + png.error());
        return false;
    }
    if (!WriteFileBytes(file.string(), *png)) {
        Log::Error("Screenshot: could not write " + file.string());
        return false;
    }
    return true;
}

} // namespace Engine
