#pragma once
// TangramPlayController: the play screen. It opens a level by cloning its template, holds what
// every level uses (tolerances, sounds, the bubble animation, the icon on a selected piece),
// reports a finished level to the map, and offers to send the finished shape.

#include "engine/core/component.h"
#include "engine/core/template_ref.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Template;
}
class AudioClipPlayer;
class Celebration;
class SpriteAnimation;
class TangramLevelController;
class TangramMapScreen;
class TangramSendController;

class TangramPlayController : public Engine::Component {
public:
    /// The map screen, told of finished levels and shown when the play screen closes.
    Engine::Ref<TangramMapScreen> tangramMapController;
    /// The send screen, opened from the send popup.
    Engine::Ref<TangramSendController> tangramSendController;
    /// The popup that offers to send the finished shape; inactive until a level is finished.
    Engine::Ref<Engine::SceneObject> sendSoundPopup;
    /// One template per level, in the map's order; each has a TangramLevelController on its root.
    /// A level's template is read when the level is first opened (or asked for), not with the scene.
    std::vector<Engine::TemplateRef> levels;
    /// Snap distance per axis, in world units.
    float PositionTolerance = 10;
    /// Snap angle, in degrees.
    float RotationTolerance = 10;
    /// Icon shown on the selected piece.
    std::shared_ptr<Engine::Template> DragAndRotateIconTemplate;
    /// Bubble animation played where a piece snaps.
    Engine::Ref<SpriteAnimation> BubbleAnim;
    /// Sound played when the send popup opens.
    Engine::Ref<AudioClipPlayer> AlertAudioClipPLayer;
    /// Sound of a piece snapping.
    Engine::Ref<AudioClipPlayer> SnapAudioClipPLayer;
    /// Sound of a finished level.
    Engine::Ref<AudioClipPlayer> TangramAudioClipPLayer;
    /// Second sound played with the finished-level sound.
    Engine::Ref<AudioClipPlayer> HFMask;
    /// Soft sound of a piece let go over a niche of another kind, as it slides away.
    Engine::Ref<AudioClipPlayer> WrongDropAudioClipPLayer;
    /// Soft sound of a press on a piece that is locked while the tutorial runs, as it wiggles.
    Engine::Ref<AudioClipPlayer> LockedAudioClipPLayer;
    /// The burst of stars over a finished shape, started with the completion sound; none shows none.
    Engine::Ref<::Celebration> Celebration;
    /// The controller of the open level's clone, or none.
    Engine::Ref<TangramLevelController> activeLevel;
    /// Index into `levels` of the level opened last.
    int32_t activeLevelIndex = 0;

    /// Opens the level at `levelIndex`: shows the play screen and clones the template under it.
    /// An index outside `levels` (or a template without a level controller) logs an error and
    /// opens nothing.
    void GoToLevel(int32_t levelIndex);
    /// The controller on the template of `levelIndex` itself (not a clone), or null (with an error
    /// logged) for an index outside `levels`.
    TangramLevelController* GetLevel(int32_t levelIndex) const;
    /// Called by the level 1 second after its last snap: the map records the level.
    void OnLevelCompleted();
    /// Called by the level 2 seconds after that: shows the send popup with its alert sound.
    void OnEndTweenAnimationFinished();
    /// The popup's send button: opens the send screen with the level's signal and picture.
    void OnOkSentButton();
    /// The popup's decline button: closes the level and returns to the map.
    void OnNoSendButton();
    /// Closes the level and returns to the map; the back key calls it too.
    void OnBackButton();
    /// Destroys the open level's clone, if any; activeLevelIndex keeps its value.
    void DestroyActiveLevel();

protected:
    void EveryFrame() override;

private:
    void ShowMap();
};
