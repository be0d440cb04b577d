#pragma once
// The camera ("Engine.Camera"): an orthographic view of the 2D world, centred on its object's
// position, showing `orthographicSize` world units from the centre to the top edge. A camera
// without a target texture is a screen camera (the first one is the main camera, whose
// background the screen shows); one with a target texture renders on demand with Render(), the
// sprite displays and then the canvases (scaled from the screen to the texture's size).
//
// Canvases can be bound to a camera (Canvas::targetCamera): such a canvas is laid out for the
// camera's target size, is never drawn on the screen or hit by pointers, and a camera with bound
// canvases sees only them (no sprite displays, no other canvases). That is how an off-screen card
// is pictured without disturbing the screen. The target texture is scene data (a render-texture
// asset, `<name>.rendertexture` with its width and height), shared with whatever shows it. A running
// camera whose target a running raw image shows is drawn again before each screen frame, so the
// screen shows its current picture; any other camera with a target draws only when asked.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/texture.h"

#include <memory>
#include <vector>

namespace Engine {

class Camera : public Component {
public:
    Camera() = default;
    /// A copy (cloning) has the same settings and does not yet map touches.
    Camera(const Camera& other);

    /// World units from the centre of the view to its top edge.
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size > 0 ? size : 0.0001f; }
    /// The colour the view is cleared to before drawing.
    ColorRGBA backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(ColorRGBA color) { m_backgroundColor = color; }
    /// Where Render() draws; null for a screen camera.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_targetTexture = std::move(texture); }
    /// Whether Render() also draws the canvases over the world.
    bool renderCanvases() const { return m_renderCanvases; }
    void SetRenderCanvases(bool render) { m_renderCanvases = render; }

    /// Width and height of what the camera draws into (the target texture, else the screen), in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    /// Width divided by height of the view: the one set with SetAspect, else the pixel size's.
    float aspect() const;
    /// Fixes the view's width to `aspect` × its height (values of 0 or less, or not finite, are
    /// refused with a logged error); the picture is stretched to the pixel size.
    void SetAspect(float aspect);
    /// Returns to the aspect of the pixel size.
    void ResetAspect() { m_aspect = 0; }

    /// Maps a pixel position of the view (origin bottom-left, y up) to the world; z is kept.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Maps a world position to the view's pixels (origin bottom-left, y up); z is kept.
    Vec3 WorldToScreenPoint(Vec3 world) const;

    /// Draws the view into the target texture now; false (logged) without a target texture.
    bool Render();
    /// The target texture's pixels as straight bytes of `format`, top row first (empty without one).
    std::vector<uint8_t> ReadPixels(TextureFormat format) const;

    /// True when at least one running root canvas is bound to this camera.
    bool HasBoundCanvases() const;

    /// The first running screen camera, or null.
    static Camera* main();

protected:
    /// A screen camera maps touches to world points for the input module's point queries.
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct CameraFields;
    /// Pixels per world unit across (x) and up (y).
    Vec2 PixelsPerUnit() const;
    float m_orthographicSize = 5;
    ColorRGBA m_backgroundColor = ColorRGBA::FromBytes(49, 77, 121);
    std::shared_ptr<RenderTexture> m_targetTexture;
    bool m_renderCanvases = true;
    float m_aspect = 0; // 0: follow the pixel size
    ScopedConnection m_touchMapping;
};

} // namespace Engine
