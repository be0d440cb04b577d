/*
 * Converts between pixels and world units for an orthographic view and draws that view into a
 * texture on request. Both point conversions and Render take their scale from PixelsPerUnit, so
 * positions and picture agree. The pixel size comes from the target texture if there is one, else
 * from the screen, and that same test decides whether the camera maps touches and can be the main
 * camera. An aspect of 0 means the pixel size decides the view's width.
 */
#include "engine/ui/camera.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/screen_to_world.h"
#include "engine/render/painter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/internal/component_kind.h"
#include "engine/ui/internal/frame_builder.h"

#include <cmath>

namespace Engine {

struct CameraFields {
    static constexpr auto orthographicSize = &Camera::m_orthographicSize;
    static constexpr auto backgroundColor = &Camera::m_backgroundColor;
    static constexpr auto renderCanvases = &Camera::m_renderCanvases;
    static constexpr auto targetTexture = &Camera::m_targetTexture;
};

} // namespace Engine

using Engine::Camera;
using Engine::CameraFields;

ORVALE_REGISTER_TYPE(Camera, "Engine.Camera") {
    type.Field("orthographicSize", CameraFields::orthographicSize)
        .Field("backgroundColor", CameraFields::backgroundColor)
        .Field("renderCanvases", CameraFields::renderCanvases)
        .Field("targetTexture", CameraFields::targetTexture)
        .Operation("Render", &Camera::Render)
        .Operation("SetAspect", &Camera::SetAspect)
        .Operation("ResetAspect", &Camera::ResetAspect);
}

namespace Engine {

// The fields are listed by hand to leave m_touchMapping unconnected; a new field must be added
// here too, or clones get its default.
Camera::Camera(const Camera& other)
    : Component(other), m_orthographicSize(other.m_orthographicSize),
      m_backgroundColor(other.m_backgroundColor), m_targetTexture(other.m_targetTexture),
      m_renderCanvases(other.m_renderCanvases), m_aspect(other.m_aspect) {}

void Camera::OnEnabled() {
    if (m_targetTexture)
        return;
    // The callback can outlive the camera, so it holds a Ref and asks it on each call; with the
    // camera gone, the screen point is returned unchanged.
    Ref<Camera> self(this);
    m_touchMapping = ScreenToWorld::Set([self](Vec2 screen) {
        Camera* c = self.Get();
        return c ? c->ScreenToWorldPoint({screen.x, screen.y, 0}).XY() : screen;
    });
}

void Camera::OnDisabled() {
    m_touchMapping.Disconnect();
}

int Camera::pixelWidth() const {
    if (m_targetTexture)
        return m_targetTexture->width();
    return static_cast<int>(Canvas::ScreenSize().x);
}

int Camera::pixelHeight() const {
    if (m_targetTexture)
        return m_targetTexture->height();
    return static_cast<int>(Canvas::ScreenSize().y);
}

float Camera::aspect() const {
    if (m_aspect > 0)
        return m_aspect;
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

void Camera::SetAspect(float aspect) {
    // Written as a negated test so that NaN is refused as well; infinity needs the second check.
    // The previous aspect stays in force.
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        Log::Error("Camera: aspect " + std::to_string(aspect) + " refused; it must be above 0", &sceneObject());
        return;
    }
    m_aspect = aspect;
}

// On a 1920x1080 target with orthographicSize 5, both axes get 1080 / 10 = 108 pixels per unit.
// With an aspect of 2, x becomes 1920 / 20 = 96, so the view is 20 units wide and 10 high. The
// minimum of 1 pixel keeps the scale above zero, since ScreenToWorldPoint divides by it.
Vec2 Camera::PixelsPerUnit() const {
    const float w = static_cast<float>(std::max(pixelWidth(), 1));
    const float h = static_cast<float>(std::max(pixelHeight(), 1));
    const float ppuY = h / (2 * m_orthographicSize);
    // A set aspect fixes the view's width in world units; the pixels stretch to fit it.
    return {m_aspect > 0 ? w / (2 * m_orthographicSize * m_aspect) : ppuY, ppuY};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec2 ppu = PixelsPerUnit();
    const float h = static_cast<float>(std::max(pixelHeight(), 1));
    const Vec3 c = transform().position();
    // The middle pixel lands on the camera's position. At 108 pixels per unit, the top edge of a
    // 1080-pixel view is 540 / 108 = 5 units above it.
    return {c.x + (screen.x - static_cast<float>(pixelWidth()) * 0.5f) / ppu.x,
            c.y + (screen.y - h * 0.5f) / ppu.y, screen.z};
}

// The inverse of ScreenToWorldPoint: scales the offset from the camera, then moves the origin from
// the centre to the bottom-left corner.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec2 ppu = PixelsPerUnit();
    const float h = static_cast<float>(std::max(pixelHeight(), 1));
    const Vec3 c = transform().position();
    return {(world.x - c.x) * ppu.x + static_cast<float>(pixelWidth()) * 0.5f, (world.y - c.y) * ppu.y + h * 0.5f,
            world.z};
}

bool Camera::HasBoundCanvases() const {
    return !Canvas::RootCanvasesOfCamera(this).empty();
}

bool Camera::Render() {
    if (!m_targetTexture || m_targetTexture->width() == 0 || m_targetTexture->height() == 0) {
        Log::Error("Camera::Render: the camera has no target texture to render into", &sceneObject());
        return false;
    }
    Detail::FrameView view;
    view.targetSize = {static_cast<float>(m_targetTexture->width()),
                       static_cast<float>(m_targetTexture->height())};
    // Passed beside the target's size because canvases not bound to this camera are laid out for
    // the screen and have to be scaled to the texture.
    view.screenSize = Canvas::ScreenSize();
    view.orthographicSize = m_orthographicSize;
    view.pixelsPerUnit = PixelsPerUnit();
    const Vec3 p = transform().position();
    view.cameraPosition = {p.x, p.y};
    view.canvases = m_renderCanvases;
    view.camera = this;
    std::vector<Detail::DrawCommand> commands;
    Detail::BuildFrame(view, commands);
    {
        // The inner scope ends the painter's life before the texture is marked as changed.
        Painter painter(*m_targetTexture);
        painter.Clear(m_backgroundColor);
        Detail::PaintCommands(painter, commands, nullptr, view.targetSize.y);
    }
    Detail::MarkRenderTextureChanged(m_targetTexture.get());
    return true;
}

// Draws nothing itself: the bytes are whatever the texture holds, so a current picture needs
// Render first.
std::vector<uint8_t> Camera::ReadPixels(TextureFormat format) const {
    if (!m_targetTexture)
        return {};
    return m_targetTexture->ReadPixels(format);
}

Camera* Camera::main() {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt)
        return nullptr;
    // Cameras with a target texture are passed over, even when they come first.
    for (Camera* cam : Detail::ActiveOfKind<Camera>(*rt))
        if (cam->isActiveAndEnabled() && !cam->m_targetTexture)
            return cam;
    return nullptr;
}

} // namespace Engine
