/*
 * Keeps a piece's snapped flag in step with whether it can be touched, and looks up the tweens on
 * the piece's object by type at each call, so nothing is cached.
 */
#include "tangram/tan.h"

#include "engine/core/log.h"
#include "engine/gestures/selectable.h"
#include "engine/ui/ui_image.h"
#include "tweens/tween_alpha.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

ORVALE_REGISTER_TYPE(Tan, "Tan") {
    type.Field("pieceId", &Tan::pieceId).Field("rotationalSymmetry", &Tan::rotationalSymmetry);
}

void Tan::SetIsInPosition(bool value) {
    isInPosition = value;
    if (auto* selectable = GetComponent<Engine::Selectable>())
        selectable->SetEnabled(!value);
    else
        Engine::Log::Error("[TangramController] Tan '" + name() + "' has no selectable to lock",
                           &sceneObject());
    // The image is switched off as a pointer target too, so presses pass through a snapped piece
    // to what lies beneath.
    if (auto* image = GetComponent<Engine::UIImage>())
        image->SetRaycastTarget(!value);
}

Tweens::TweenPosition* Tan::PositionTween() const {
    return GetComponent<Tweens::TweenPosition>();
}

Tweens::TweenRotation* Tan::RotationTween() const {
    return GetComponent<Tweens::TweenRotation>();
}

Tweens::TweenAlpha* Tan::AlphaTween() const {
    return GetComponent<Tweens::TweenAlpha>();
}
