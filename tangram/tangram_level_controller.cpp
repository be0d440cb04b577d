/*
 * Watches the pieces of one level until all have been placed, then plays the ending. OnCreation
 * gathers pieces, niches and fades; EveryFrame tests each open pair and passes a match to Snap,
 * which locks it, announces it and starts the tweens. Once both lists are empty, LevelCompleted
 * follows after 1 s and showSendPopup 2 s after that. Separate handlers give feedback on dropped,
 * locked and selected pieces. Tolerances, sounds and effects come from the play screen, so code
 * that needs them first goes through HasPlayController.
 */
#include "tangram/tangram_level_controller.h"

#include "app/sprite_animation.h"
#include "audio/audio_clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/gestures/gesture_controller.h"
#include "engine/gestures/selectable.h"
#include "engine/render/sprite.h"
#include "engine/ui/aspect_fitter.h"
#include "tangram/float_extensions.h"
#include "tangram/tan.h"
#include "tangram/tan_niche.h"
#include "tangram/tangram_play_controller.h"
#include "tangram/vector3_extensions.h"
#include "tangram/celebration.h"
#include "tangram/wiggle.h"
#include "engine/core/time.h"
#include "tweens/tween_alpha.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

#include <algorithm>
#include <cmath>

using Orvale::Utilities::FloatExtensions;
using Orvale::Utilities::ShortestAngleDelta;
using Orvale::Utilities::Vector3Extensions;

ORVALE_REGISTER_TYPE(TangramLevelController, "TangramLevelController") {
    type.Field("playController", &TangramLevelController::playController)
        .Field("tansObject", &TangramLevelController::tansObject)
        .Field("nichesObject", &TangramLevelController::nichesObject)
        .Field("piecesObject", &TangramLevelController::piecesObject)
        .Field("endLineTweenAlpha", &TangramLevelController::endLineTweenAlpha)
        .Field("Signal", &TangramLevelController::Signal)
        .Field("Sprite", &TangramLevelController::Sprite)
        .Operation("OnTanSelected", &TangramLevelController::OnTanSelectedBy)
        .Operation("OnTanDeselected", &TangramLevelController::OnTanDeselected)
        .Operation("OnTanDropped", &TangramLevelController::OnTanDropped)
        .Operation("OnTanLockedPress", &TangramLevelController::OnTanLockedPress)
        .Operation("LevelCompleted", &TangramLevelController::LevelCompleted)
        .Operation("showSendPopup", &TangramLevelController::showSendPopup);
}

namespace {

constexpr const char* kTag = "[TangramController] ";

// Accepts either the Tan itself or another component on the same object, such as its selectable;
// the result is null when there is no Tan.
Tan* TanOf(Engine::Component* piece) {
    if (!piece)
        return nullptr;
    if (Tan* tan = dynamic_cast<Tan*>(piece))
        return tan;
    return piece->GetComponent<Tan>();
}

// Collects the components of type T under `root` (itself included), active or not, in hierarchy order.
template <class T>
std::vector<Engine::Ref<T>> Gather(const Engine::Ref<Engine::SceneObject>& root) {
    std::vector<Engine::Ref<T>> out;
    if (Engine::SceneObject* o = root.Get())
        for (T* c : o->GetComponentsInChildren<T>(true))
            out.emplace_back(c);
    return out;
}

// The number of turns of `step` degrees in a full turn, with a symmetry of 0 read as 360.
int SymmetryCount(int32_t rotationalSymmetry, int32_t& step) {
    // A symmetry of 90 gives 360 / 90 = 4 turns, 180 gives 2, and 0 or 360 gives 1. A step above
    // 360 divides to 0, like a negative one, and then no angle matches.
    step = rotationalSymmetry == 0 ? 360 : rotationalSymmetry;
    // A negative symmetry is bad data; the division would give a negative count and no turn at all.
    return step > 0 ? 360 / step : 0;
}

} // namespace

// Tries the niche angle at every equivalent turn and keeps the one nearest the piece. For a piece
// at 100, a niche at 20 and a symmetry of 90 the candidates are 20, 110, 200 and 290; 110 is only
// 10 away and wins. The result is not wrapped into 0 to 360, and it is 0 when the symmetry gives
// no turns.
float TangramLevelController::getClosestAngleConsideringRotationSymmetry(float angleA, float angleB,
                                                                         int32_t rotationalSymmetry) {
    int32_t step = 0;
    const int count = SymmetryCount(rotationalSymmetry, step);
    float best = 360;
    float result = 0;
    for (int k = 0; k < count; ++k) {
        const float candidate = angleB + static_cast<float>(k * step);
        const float d = std::fabs(ShortestAngleDelta(angleA, candidate));
        if (d < best) {
            best = d;
            result = candidate;
        }
    }
    return result;
}

// True as soon as one equivalent turn is within tolerance: a piece at 178 fits a niche at 0 with a
// symmetry of 180 and a tolerance of 5, since 180 is 2 away.
bool TangramLevelController::angleApproximatleyEqualsConsideringRotationSymmetry(float angleA, float angleB,
                                                                                 float tollerance,
                                                                                 int32_t rotationalSymmetry) {
    int32_t step = 0;
    const int count = SymmetryCount(rotationalSymmetry, step);
    for (int k = 0; k < count; ++k)
        if (FloatExtensions::ApproximatelyAngles(angleA, angleB + static_cast<float>(k * step), tollerance))
            return true;
    return false;
}

float TangramLevelController::SnapEndAngle(float pieceAngle, float nicheAngle, int32_t rotationalSymmetry) {
    // The rotation tween lerps each Euler angle numerically, so the closest angle as such (say 0
    // for a piece at 358) would spin the piece almost a full turn backwards. Starting from the
    // piece's own angle and adding the short turn ends on the same orientation the short way.
    const float closest =
        getClosestAngleConsideringRotationSymmetry(pieceAngle, nicheAngle, rotationalSymmetry);
    // A piece at 350 and a niche at 10 differ by 20 the short way, so the end angle is 370, not
    // 10.
    return pieceAngle + ShortestAngleDelta(pieceAngle, closest);
}

// Guards the uses of playController. The logged flag is shared by all callers, so the message
// names just the first thing skipped.
bool TangramLevelController::HasPlayController(const char* what) {
    if (playController)
        return true;
    // Once per level: the check would otherwise repeat it for every pair in every frame.
    if (!m_missingPlayControllerLogged)
        Engine::Log::Error(std::string(kTag) + "The level has no play screen; " + what + " skipped",
                           &sceneObject());
    m_missingPlayControllerLogged = true;
    return false;
}

bool TangramLevelController::IsPositionValid(const Tan& tan, const TanNiche& niche) {
    if (!HasPlayController("the position check"))
        return false;
    return Vector3Extensions::Approximately(tan.transform().position(), niche.transform().position(),
                                            playController->PositionTolerance);
}

// The symmetry is taken from the piece; the niche contributes its angle alone. The tutorial calls
// this and IsPositionValid too, so its hints follow the same tolerances as the snap.
bool TangramLevelController::IsRotationValid(const Tan& tan, const TanNiche& niche) {
    if (!HasPlayController("the rotation check"))
        return false;
    return angleApproximatleyEqualsConsideringRotationSymmetry(
        tan.transform().eulerAngles().z, niche.transform().eulerAngles().z, playController->RotationTolerance,
        tan.RotationalSymmetry());
}

// The lists are fixed here, inactive objects included; a piece added under these roots later is
// not seen by the matching.
void TangramLevelController::OnCreation() {
    tans = Gather<Tan>(tansObject);
    niches = Gather<TanNiche>(nichesObject);
    endTweenAlphas = Gather<Tweens::TweenAlpha>(piecesObject);
}

void TangramLevelController::EveryFrame() {
    if (levelCompleted)
        return;
    // Each snap removes one piece and one niche, so the counts stay equal if they began so. With
    // unequal counts no piece can snap.
    if (tans.size() != niches.size()) {
        Engine::Log::Warning(std::string(kTag) + "Tans and Niches are not the same number!", &sceneObject());
        return;
    }
    std::vector<Tan*> snappedTans;
    std::vector<TanNiche*> filledNiches;
    for (const Engine::Ref<Tan>& tanRef : tans) {
        for (const Engine::Ref<TanNiche>& nicheRef : niches) {
            Tan* tan = tanRef.Get();
            TanNiche* niche = nicheRef.Get();
            // A destroyed piece or niche can take part in nothing.
            if (!tan || !niche || tan->IsInPosition() || niche->IsFull())
                continue;
            if (tan->PieceId() != niche->PieceId() || !IsPositionValid(*tan, *niche) ||
                !IsRotationValid(*tan, *niche))
                continue;
            // Snap marks both as used at once, so neither can match again in the loops; the lists
            // are trimmed afterwards because they are being iterated.
            Snap(*tan, *niche);
            snappedTans.push_back(tan);
            filledNiches.push_back(niche);
        }
    }
    std::erase_if(tans, [&](const Engine::Ref<Tan>& t) {
        return std::find(snappedTans.begin(), snappedTans.end(), t.Get()) != snappedTans.end();
    });
    std::erase_if(niches, [&](const Engine::Ref<TanNiche>& n) {
        return std::find(filledNiches.begin(), filledNiches.end(), n.Get()) != filledNiches.end();
    });
    if (tans.empty() && niches.empty()) {
        levelCompleted = true;
        // levelCompleted is set first and ends later calls at the top, so the ending is scheduled
        // once; the 1 s leaves room for the last snap's tweens.
        Invoke("LevelCompleted", 1.0f);
    }
}

void TangramLevelController::Snap(Tan& tan, TanNiche& niche) {
    tan.SetIsInPosition(true);
    niche.Fill(&tan);
    // Listeners run here, with the flags set but the piece still where it was dropped.
    nicheFilled.Invoke(&niche);

    Tweens::TweenPosition* move = tan.PositionTween();
    Tweens::TweenRotation* turn = tan.RotationTween();
    if (move) {
        // Both ends are local positions, so the piece lands on the niche only if their parents
        // share the same frame.
        move->from = tan.transform().localPosition;
        move->to = niche.transform().localPosition;
    }
    if (turn) {
        turn->from = tan.transform().localEulerAngles();
        turn->to = {
            0, 0,
            SnapEndAngle(turn->from.z, niche.transform().localEulerAngles().z, tan.RotationalSymmetry())};
    }
    if (!move || !turn)
        Engine::Log::Error(std::string(kTag) + "Tan '" + tan.name() +
                               "' lacks its position or rotation tween; it stays where it was dropped",
                           &tan.sceneObject());
    if (move)
        move->PlayForward(false);
    if (turn)
        turn->PlayForward(false);
    if (Tweens::TweenAlpha* alpha = tan.AlphaTween())
        alpha->PlayForward(false);

    if (!HasPlayController("the snap's bubble and sound"))
        return;
    if (SpriteAnimation* bubble = playController->BubbleAnim.Get()) {
        // One bubble of the play screen serves each snap, so it is moved to the piece before it is
        // enabled.
        bubble->transform().SetPosition(tan.transform().position());
        bubble->SetEnabled(true);
    } else {
        Engine::Log::Error(std::string(kTag) + "The play screen has no bubble animation", &sceneObject());
    }
    if (AudioClipPlayer* snap = playController->SnapAudioClipPLayer.Get())
        snap->Play();
    else
        Engine::Log::Error(std::string(kTag) + "The play screen has no snap sound", &sceneObject());
}

void TangramLevelController::LevelCompleted() {
    for (const Engine::Ref<Tweens::TweenAlpha>& ref : endTweenAlphas) {
        Tweens::TweenAlpha* fade = ref.Get();
        if (!fade)
            continue;
        // Whatever style and values scene data gave these tweens, they are replaced before
        // ResetToBeginning, so that the fade starts at 1 and stops at 0.
        fade->style = Tweens::Tween::Style::Once;
        fade->from = 1;
        fade->to = 0;
        fade->ResetToBeginning();
        fade->PlayForward(false);
    }
    if (Tweens::TweenAlpha* line = endLineTweenAlpha.Get())
        line->PlayForward(false);
    if (!HasPlayController("the completion"))
        return;
    if (AudioClipPlayer* done = playController->TangramAudioClipPLayer.Get())
        done->Play();
    if (AudioClipPlayer* mask = playController->HFMask.Get())
        mask->Play();
    // Stars burst over the finished shape as the completion sound plays.
    if (Celebration* stars = playController->Celebration.Get()) {
        stars->transform().SetAsLastSibling();
        Engine::Vec3 centre = transform().position();
        if (Tweens::TweenAlpha* line = endLineTweenAlpha.Get())
            centre = line->transform().position();
        stars->Burst(centre);
    }
    playController->OnLevelCompleted();
    // The play screen has been told of the completion already; its second call comes 2 s later,
    // about 3 s after the last snap.
    Invoke("showSendPopup", 2.0f);
}

void TangramLevelController::showSendPopup() {
    if (HasPlayController("the send popup"))
        playController->OnEndTweenAnimationFinished();
}

void TangramLevelController::OnTanDropped(Engine::Component* piece) {
    Tan* tan = TanOf(piece);
    if (!tan || tan->IsInPosition() || levelCompleted || !HasPlayController("the wrong-drop feedback"))
        return;
    TanNiche* wrong = nullptr;
    // The search goes on after a wrong niche is found, since one of the right kind may come later
    // in the list and cancels the feedback. Rotation plays no part.
    for (const Engine::Ref<TanNiche>& ref : niches) {
        TanNiche* niche = ref.Get();
        if (!niche || niche->IsFull() || !IsPositionValid(*tan, *niche))
            continue;
        // Over a niche of its own kind the piece is where it belongs (it snaps, or it only needs a
        // turn): no feedback then.
        if (niche->PieceId() == tan->PieceId())
            return;
        if (!wrong)
            wrong = niche;
    }
    if (!wrong)
        return;
    // Away from the niche's middle; straight up when the piece lies right on it.
    Engine::Vec3 away = tan->transform().position() - wrong->transform().position();
    away.z = 0;
    const float length = away.Magnitude();
    // Makes a direction of length 1: an offset of (3, 4) has length 5 and becomes (0.6, 0.8). At
    // nearly 0 there is no usable direction and the division could be by zero.
    away = length > 0.01f ? away * (1.0f / length) : Engine::Vec3(0, 1, 0);
    const Engine::Vec3 from = tan->transform().position();
    const Engine::Vec3 to = from + away * kWrongDropSlide;
    // One slide runs at a time; a new wrong drop ends the slide before it.
    StopRoutine("SlideAway");
    StartRoutine(SlideAway(Engine::Ref<Tan>(tan), from, to), "SlideAway");
    if (AudioClipPlayer* sound = playController->WrongDropAudioClipPLayer.Get())
        sound->Play();
}

Engine::Routine TangramLevelController::SlideAway(Engine::Ref<Tan> tanRef, Engine::Vec3 from, Engine::Vec3 to) {
    float elapsed = 0;
    while (true) {
        Tan* tan = tanRef.Get();
        // A piece picked up again or snapped meanwhile belongs to the finger or the snap.
        if (!tan || tan->IsInPosition())
            co_return;
        if (auto* selectable = tan->GetComponent<Engine::Selectable>()) {
            // Selection alone does not stop the slide; the piece must be the selected one and be
            // in a drag.
            auto* gestures = Engine::GestureController::ForOrNull(Engine::Runtime::CurrentOrNull());
            if (gestures && gestures->selected() == selectable && gestures->isDragging())
                co_return;
        }
        const float t = std::min(elapsed / kWrongDropSlideSeconds, 1.0f);
        // Eases out: halfway through the time, t = 0.5 gives 1 - 0.25 = 0.75 of the way.
        const float eased = 1 - (1 - t) * (1 - t);
        tan->transform().SetPosition(from + (to - from) * eased);
        if (t >= 1)
            co_return;
        co_await Engine::NextFrame{};
        elapsed += Engine::Time::deltaTime();
    }
}

// The sound does not depend on the wiggle: a piece without that component still gets it. Snapped
// pieces give no feedback.
void TangramLevelController::OnTanLockedPress(Engine::Component* piece) {
    Tan* tan = TanOf(piece);
    if (!tan || tan->IsInPosition())
        return;
    if (Wiggle* wiggle = tan->GetComponent<Wiggle>())
        wiggle->Play();
    if (HasPlayController("the locked-piece feedback"))
        if (AudioClipPlayer* sound = playController->LockedAudioClipPLayer.Get())
            sound->Play();
}

void TangramLevelController::OnTanSelectedBy(Engine::Component* piece) {
    if (!piece)
        return;
    Tan* tan = dynamic_cast<Tan*>(piece);
    if (!tan)
        tan = piece->GetComponent<Tan>();
    if (tan)
        OnTanSelected(tan);
}

void TangramLevelController::OnTanSelected(Tan* tan) {
    if (!tan)
        return;
    // Last among its siblings, the piece is drawn over the others while it is dragged.
    tan->transform().SetAsLastSibling();
    if (!HasPlayController("the selection icon"))
        return;
    const std::shared_ptr<Engine::Template>& icon = playController->DragAndRotateIconTemplate;
    if (!icon) {
        Engine::Log::Error(std::string(kTag) + "The play screen has no drag-and-rotate icon", &sceneObject());
        return;
    }
    // An icon still held from an earlier selection is forgotten, not destroyed: its piece's
    // deselection has taken it away already.
    Engine::SceneObject* clone = Engine::Instantiate(icon->root(), nullptr);
    clone->transform.SetPosition(tan->transform().position());
    clone->transform.SetRotation(Engine::Quaternion::Identity());
    // Kept so that OnTanDeselected can remove it; one icon is remembered at a time.
    lastDragAndRotateIcon = Engine::Ref<Engine::SceneObject>(clone);
    clone->transform.SetParent(&tan->transform(), true);
    clone->transform.SetPosition({0, 0, 0});
    clone->transform.localScale = {1, 1, 1};
    if (auto* fitter = clone->GetComponent<Engine::AspectFitter>()) {
        if (fitter->enabled())
            fitter->Apply(); // a template that left it on still fits the icon to its new parent
        else
            fitter->SetEnabled(true);
    }
}

// Does nothing when no icon was made or it is already gone.
void TangramLevelController::OnTanDeselected() {
    if (Engine::SceneObject* icon = lastDragAndRotateIcon.Get())
        Engine::Destroy(icon);
}
