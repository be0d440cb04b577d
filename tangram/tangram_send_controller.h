#pragma once
// TangramSendController: the send screen. It shows a finished shape and the disc; when the disc
// has been flicked off the top, the level's signal plays through the loudspeaker and, 2.5 seconds
// later, the screen resets so the child can send again. The back key returns to the map.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"

#include <memory>
#include <vector>

namespace Engine {
class AudioClip;
class Sprite;
class UIImage;
} // namespace Engine
namespace Tweens {
class TweenAlpha;
}
class AudioClipPlayer;
class TangramMapScreen;
class TangramSwipeSend;

class TangramSendController : public Engine::Component {
public:
    /// The settings key of the first-time tutorial flag.
    static constexpr const char* kTutorialShownOnceKey = "TangramSendController.tutorialShownOnce";
    /// Seconds from a send to the reset.
    static constexpr float kResetDelay = 2.5f;

    /// The map screen to return to.
    Engine::Ref<TangramMapScreen> tangramMapController;
    /// Second sound started right after the signal.
    Engine::Ref<AudioClipPlayer> hfMask;
    /// Shows the finished shape.
    Engine::Ref<Engine::UIImage> previewImage;
    /// The hint arrows' animations; their settings are scene data.
    std::vector<Engine::Ref<Tweens::TweenAlpha>> arrowsTweens;
    /// The first-time explanation, shown on the first opening after installation.
    Engine::Ref<Engine::SceneObject> tutorialPopup;
    /// The disc.
    Engine::Ref<TangramSwipeSend> swipeSend;
    /// The localized "Sent!" shown from the moment the disc has flown off until the reset; none
    /// shows nothing.
    Engine::Ref<Engine::SceneObject> sentLabel;
    /// The signal of the level being shown; set by Show.
    std::shared_ptr<Engine::AudioClip> signal;
    /// Mirrors the stored tutorial flag after creation.
    bool tutorialShownOnce = false;

    TangramSendController() = default;
    /// A clone subscribes to its own disc on its own creation.
    TangramSendController(const TangramSendController& other);

    /// Opens the send screen for one level with its signal and finished shape; the caller hides
    /// its own screen.
    void Show(std::shared_ptr<Engine::AudioClip> signalClip, std::shared_ptr<Engine::Sprite> preview);
    /// Returns to the map; a signal already playing goes on.
    void OnBackButton();
    /// The disc has flown off the top: plays the signal, freezes the arrows, schedules the reset.
    void OnSwipeSent();
    /// Puts the screen in its ready state: preview at its own size, disc at rest, arrows animating.
    void reset();

protected:
    void OnCreation() override;
    void OnDestroyed() override;
    void EveryFrame() override;

private:
    Engine::ListenerId m_swipeListener = 0;
    Engine::Ref<TangramSwipeSend> m_subscribed;
};
