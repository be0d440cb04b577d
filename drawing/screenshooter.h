#pragma once
// Screenshooter ("Orvale.Utilities.Screenshooter"): the first link of the screenshot chain. It
// makes its capture render texture the camera's target (with the texture's aspect) and keeps the
// camera's object inactive, so the camera draws only when TakeScreenshot asks; each capture is
// handed on through screenshotTakenEvent.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"

#include <memory>

namespace Orvale::Utilities {

class Screenshooter : public Engine::Component {
public:
    /// The camera to capture; when not set, the camera on the same object, looked up when first needed.
    Engine::Ref<Engine::Camera> referenceCamera;
    /// Where the camera draws (scene data: a render-texture asset).
    std::shared_ptr<Engine::RenderTexture> captureRenderTexture;
    /// Raised with captureRenderTexture after each capture.
    Engine::WiredEvent<std::shared_ptr<Engine::RenderTexture>> screenshotTakenEvent;

    /// The camera captured (looked up on the same object when not set).
    Engine::Camera* ReferenceCamera();
    const std::shared_ptr<Engine::RenderTexture>& CaptureRenderTexture() const { return captureRenderTexture; }

    /// Binds the capture texture to the camera, sets the camera's aspect to the texture's and
    /// deactivates the camera's object; does nothing without a camera or a texture.
    void SetupReferenceCamera();
    /// Renders the camera once into the capture texture and raises screenshotTakenEvent; does
    /// nothing (and raises nothing) without a camera.
    void TakeScreenshot();

protected:
    void OnCreation() override;
};

} // namespace Orvale::Utilities
