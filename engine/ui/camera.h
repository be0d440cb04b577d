#pragma once
// The camera ("Engine.Camera"): an orthographic view of the 2D world, centred on its object's
// position, showing `orthographicSize` world units from the centre to the top edge. A camera
// without a target texture is a screen camera (the first one is the main camera, whose
// background the screen shows); one with a target texture renders on demand with Render(), the
// sprite displays and then the canvases (scaled from the screen to the texture's size).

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
    /// Width divided by height of the view.
    float aspect() const;

    /// Maps a pixel position of the view (origin bottom-left, y up) to the world; z is kept.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Maps a world position to the view's pixels (origin bottom-left, y up); z is kept.
    Vec3 WorldToScreenPoint(Vec3 world) const;

    /// Draws the view into the target texture now; false (logged) without a target texture.
    bool Render();
    /// The target texture's pixels as straight bytes of `format`, top row first (empty without one).
    std::vector<uint8_t> ReadPixels(TextureFormat format) const;

    /// The first running screen camera, or null.
    static Camera* main();

protected:
    /// A screen camera maps touches to world points for the input module's point queries.
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct CameraFields;
    float m_orthographicSize = 5;
    ColorRGBA m_backgroundColor = ColorRGBA::FromBytes(49, 77, 121);
    std::shared_ptr<RenderTexture> m_targetTexture;
    bool m_renderCanvases = true;
    ScopedConnection m_touchMapping;
};

} // namespace Engine
