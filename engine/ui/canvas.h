#pragma once
// The screen-space canvas ("Engine.Canvas"): the root of a UI tree drawn over the whole screen.
//
// A root canvas gives its object's rectangle the screen's size in canvas units (screen pixels
// divided by the scale factor) and places it so that world positions under it are screen pixels
// (origin bottom-left, y up). Canvases are drawn in ascending sort order, then in hierarchy order;
// a canvas inside another canvas is drawn as part of its root canvas.
//
// A root canvas bound to a camera (`targetCamera`) is off-screen: it is laid out for that camera's
// target size instead of the screen's, only that camera draws it (Camera::Render), and the screen
// and the pointers never see it. A binding whose camera is gone keeps the canvas off-screen.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

#include <vector>

namespace Engine {

class Camera;
class UIRect;

class Canvas : public Component {
public:
    Canvas() = default;
    Canvas(const Canvas& other) = default;

    /// Canvases with a higher sort order are drawn later (on top) and hit first.
    int sortOrder() const { return m_sortOrder; }
    void SetSortOrder(int order) { m_sortOrder = order; }
    /// Screen pixels per canvas unit; the canvas scaler sets it every frame.
    float scaleFactor() const { return m_scaleFactor; }
    /// Sets the scale factor (values of 0 or less are refused with a logged error) and re-lays the root.
    void SetScaleFactor(float factor);
    /// Sprite pixels per canvas unit at a sprite pixels-per-unit of this value (images' native size).
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float ppu) { m_referencePixelsPerUnit = ppu > 0 ? ppu : 100; }

    /// True for a canvas without a canvas above it.
    bool isRootCanvas() const;
    /// The topmost canvas of this canvas's tree (itself when it is a root).
    Canvas* rootCanvas();
    /// The rectangle of the canvas's object.
    UIRect* rect() const;
    /// The screen size in pixels that the canvas covers (the display's resolution).
    static Vec2 ScreenSize();

    /// The camera this canvas is drawn by alone, or null for a screen canvas.
    Camera* targetCamera() const;
    /// Binds the canvas to `camera` (null returns it to the screen) and lays the root out again.
    void SetTargetCamera(Camera* camera);
    /// True when the canvas is bound to a camera (even one that is gone): it is not on the screen.
    bool isOffScreen() const { return !m_targetCamera.IsNull(); }
    /// The pixels the canvas is laid out for: its camera's target size when bound to a camera with
    /// a target texture, else the screen's.
    Vec2 PixelSize() const;

    /// Lays out the whole tree now: the root's rectangle from the screen and the scale factor, the
    /// aspect fitters, and every rectangle from its parent down. The event system and the renderer
    /// call it each frame before they read positions.
    void UpdateLayout();

    /// The running root screen canvases of the open scenes, in drawing order (sort order, then
    /// hierarchy); canvases bound to a camera are left out.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
    /// The running root canvases bound to `camera`, in drawing order.
    static std::vector<Canvas*> RootCanvasesOfCamera(const Camera* camera);

protected:
    void OnCreation() override;
    void OnEnabled() override;

private:
    friend struct CanvasFields;
    void UpdateRootRect();

    int m_sortOrder = 0;
    float m_scaleFactor = 1;
    float m_referencePixelsPerUnit = 100;
    Ref<Camera> m_targetCamera;
};

} // namespace Engine
