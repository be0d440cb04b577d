#pragma once
// TangramLevelController: the root of one tangram level. Every frame it looks for a loose piece
// lying close enough, in position and in turn, to a free niche of its kind; such a piece is locked,
// fills the niche and glides into it. One second after the last snap the finished picture fades and
// the play screen hears of the completion; two seconds later it offers to send the level's signal.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class AudioClip;
class Sprite;
} // namespace Engine
namespace Tweens {
class TweenAlpha;
}
class Tan;
class TanNiche;
class TangramPlayController;

class TangramLevelController : public Engine::Component {
public:
    /// The play screen that opened the level: tolerances, sounds, bubble and icon come from it.
    Engine::Ref<TangramPlayController> playController;
    /// Parent of the pieces.
    Engine::Ref<Engine::SceneObject> tansObject;
    /// Pieces still loose; gathered on creation, shrinking as pieces snap.
    std::vector<Engine::Ref<Tan>> tans;
    /// Parent of the niches.
    Engine::Ref<Engine::SceneObject> nichesObject;
    /// Niches still free; gathered on creation, shrinking as niches fill.
    std::vector<Engine::Ref<TanNiche>> niches;
    /// Parent of the picture parts that fade out at the end.
    Engine::Ref<Engine::SceneObject> piecesObject;
    /// Every alpha tween under piecesObject; gathered on creation.
    std::vector<Engine::Ref<Tweens::TweenAlpha>> endTweenAlphas;
    /// The outline's tween, played at the end with the settings scene data gives it.
    Engine::Ref<Tweens::TweenAlpha> endLineTweenAlpha;
    /// The level's sound signal, played on the send screen.
    std::shared_ptr<Engine::AudioClip> Signal;
    /// The level's finished shape, shown on the send screen.
    std::shared_ptr<Engine::Sprite> Sprite;
    /// The icon clone shown on the selected piece, if any.
    Engine::Ref<Engine::SceneObject> lastDragAndRotateIcon;
    /// True from the frame in which the last piece snapped.
    bool levelCompleted = false;
    /// Raised for each niche as it fills.
    Engine::WiredEvent<TanNiche*> nicheFilled;

    /// True when the piece lies within the play screen's position tolerance of the niche, per axis,
    /// in world units; false (with an error logged) without a play screen.
    bool IsPositionValid(const Tan& tan, const TanNiche& niche);
    /// True when the piece's world turn matches the niche's within the rotation tolerance, counting
    /// every turn the piece's symmetry allows; false (with an error logged) without a play screen.
    bool IsRotationValid(const Tan& tan, const TanNiche& niche);

    /// Of angleB + k × step (k = 0 … 360 / step − 1, step = rotationalSymmetry or 360 for 0), the one
    /// nearest to angleA the short way round; ties keep the smaller k. Not wrapped; 0 for a step
    /// above 360.
    static float getClosestAngleConsideringRotationSymmetry(float angleA, float angleB,
                                                            int32_t rotationalSymmetry);
    /// True when angleA lies strictly within `tollerance` of some angleB + k × step.
    static bool angleApproximatleyEqualsConsideringRotationSymmetry(float angleA, float angleB,
                                                                    float tollerance,
                                                                    int32_t rotationalSymmetry);
    /// The end angle of a snapping piece's turn: the orientation of the closest matching angle,
    /// written so that a numeric lerp from `pieceAngle` turns the short way.
    static float SnapEndAngle(float pieceAngle, float nicheAngle, int32_t rotationalSymmetry);

    /// A piece was selected: it draws above the others and gets the drag-and-rotate icon.
    void OnTanSelected(Tan* tan);
    /// The selected piece was let go: its icon goes.
    void OnTanDeselected();
    /// The selectable of a piece reports its selection (scene data wires the piece's selectable
    /// events here, which carry the selectable rather than the piece).
    void OnTanSelectedBy(Engine::Component* piece);

    /// The finger that dragged a piece lifted (wired to its selectable's onDropped). A piece let go
    /// over a free niche of another kind, and over none of its own, slides
    /// a little away from that niche with the play screen's soft "not here" sound.
    void OnTanDropped(Engine::Component* piece);
    /// A press landed on a locked piece (wired to its selectable's onLockedPress): a piece locked
    /// while the tutorial runs wiggles with its soft sound; a snapped piece stays still.
    void OnTanLockedPress(Engine::Component* piece);
    /// Distance a wrongly dropped piece slides away from the niche, in world units.
    static constexpr float kWrongDropSlide = 70;
    /// Seconds the slide takes.
    static constexpr float kWrongDropSlideSeconds = 0.25f;

    /// Timed step, 1 second after the last snap: fade, completion sounds, report to the play screen.
    void LevelCompleted();
    /// Timed step, 2 seconds after LevelCompleted: the play screen shows its send popup.
    void showSendPopup();

protected:
    void OnCreation() override;
    void EveryFrame() override;

private:
    void Snap(Tan& tan, TanNiche& niche);
    Engine::Routine SlideAway(Engine::Ref<Tan> tan, Engine::Vec3 from, Engine::Vec3 to);
    bool HasPlayController(const char* what);

    bool m_missingPlayControllerLogged = false;
};
