/*
 * Turns the two flags of HeadsetAndVolumeManager into the colours of two images on every frame. A
 * press only asks that manager for an immediate check; the images follow when EveryFrame next
 * reads the flags.
 */
#include "audio/comunication_toggle_controller.h"

#include "audio/headset_and_volume_manager.h"
#include "engine/core/log.h"
#include "engine/ui/ui_image.h"

ORVALE_REGISTER_TYPE(ComunicationToggleController, "ComunicationToggleController") {
    type.Field("on", &ComunicationToggleController::on)
        .Field("off", &ComunicationToggleController::off)
        .Operation("OnTogglePressed", &ComunicationToggleController::OnTogglePressed);
}

void ComunicationToggleController::OnTogglePressed() {
    HeadsetAndVolumeManager::Instance()->ForceDetect();
}

void ComunicationToggleController::EveryFrame() {
    const HeadsetAndVolumeManager* watcher = HeadsetAndVolumeManager::Instance();
    // One flag is enough: no headset but a muted volume still gives true, so `off` is shown.
    const bool notReady = watcher->HeadsetDetected() || watcher->VolumeMuted();
    const Engine::ColorRGBA shown{1, 1, 1, 1};
    // Hiding is done by full transparency; the images stay active.
    const Engine::ColorRGBA hidden{0, 0, 0, 0};
    Engine::UIImage* onImage = on.Get();
    Engine::UIImage* offImage = off.Get();
    // Each image is handled by itself, so a missing one does not stop the other from updating.
    if (onImage)
        onImage->SetColor(notReady ? hidden : shown);
    if (offImage)
        offImage->SetColor(notReady ? shown : hidden);
    // Said once rather than every frame: the control keeps running with the look it has.
    if ((!onImage || !offImage) && !m_reportedMissing) {
        m_reportedMissing = true;
        Engine::Log::Error("[ComunicationToggleController] The on or off image is missing; it is not updated",
                           &sceneObject());
    }
}
