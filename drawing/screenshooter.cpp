/*
 * Captures a camera into a render texture on request. Setup runs at creation and again before each
 * capture, then the camera is rendered explicitly and the texture is handed to the event. The
 * event passes the shared capture texture itself, not a copy, so a later capture draws over the
 * same pixels.
 */
#include "drawing/screenshooter.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using Orvale::Utilities::Screenshooter;

ORVALE_REGISTER_TYPE(Screenshooter, "Orvale.Utilities.Screenshooter") {
    type.Field("referenceCamera", &Screenshooter::referenceCamera)
        .Field("captureRenderTexture", &Screenshooter::captureRenderTexture)
        .Field("screenshotTakenEvent", &Screenshooter::screenshotTakenEvent)
        .Operation("SetupReferenceCamera", &Screenshooter::SetupReferenceCamera)
        .Operation("TakeScreenshot", &Screenshooter::TakeScreenshot);
}

namespace Orvale::Utilities {

Engine::Camera* Screenshooter::ReferenceCamera() {
    if (referenceCamera.IsNull())
        if (auto* own = GetComponent<Engine::Camera>())
            referenceCamera = Engine::Ref<Engine::Camera>(own);
    return referenceCamera.Get();
}

void Screenshooter::OnCreation() {
    SetupReferenceCamera();
}

void Screenshooter::SetupReferenceCamera() {
    Engine::Camera* camera = ReferenceCamera();
    if (!camera || !captureRenderTexture)
        return;
    camera->SetTargetTexture(captureRenderTexture);
    // Guards the division: a 1080 × 1920 texture gives 0.5625, while a height of 0 leaves the
    // aspect as it was.
    if (captureRenderTexture->height() > 0)
        camera->SetAspect(static_cast<float>(captureRenderTexture->width()) /
                          static_cast<float>(captureRenderTexture->height()));
    // When the camera was found on this component's own object, this deactivates that object too.
    camera->sceneObject().SetActive(false);
}

void Screenshooter::TakeScreenshot() {
    Engine::Camera* camera = ReferenceCamera();
    if (!camera) {
        Engine::Log::Warning("[Screenshooter] TakeScreenshot: no camera to capture", &sceneObject());
        return;
    }
    SetupReferenceCamera();
    camera->Render();
    screenshotTakenEvent.Invoke(captureRenderTexture);
}

} // namespace Orvale::Utilities
