#pragma once
// The on-screen readiness indicator of the signal link: it shows `on` while neither a headset nor
// a muted volume is in the way, `off` otherwise, and checks at once when pressed.

#include "engine/core/component.h"

namespace Engine {
class UIImage;
}

class ComunicationToggleController : public Engine::Component {
public:
    /// The look of a ready link; set in scene data.
    Engine::Ref<Engine::UIImage> on;
    /// The look of a link that is not ready; set in scene data.
    Engine::Ref<Engine::UIImage> off;

    /// Wired to the control's press: HeadsetAndVolumeManager::Instance()->ForceDetect().
    void OnTogglePressed();

protected:
    /// Shows the look of the watcher's last results; reaching the watcher also creates it.
    void EveryFrame() override;

private:
    bool m_reportedMissing = false;
};
