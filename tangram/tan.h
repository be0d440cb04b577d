#pragma once
// Tan: one tangram piece the child drags and twists. Its object also carries the picture (a UI
// image), the selectable that the gesture layer moves, a collider of the piece's shape, and the
// position, rotation and alpha tweens the snap plays.

#include "engine/core/component.h"

#include <cstdint>

namespace Engine {
class Selectable;
class UIImage;
} // namespace Engine
namespace Tweens {
class TweenAlpha;
class TweenPosition;
class TweenRotation;
} // namespace Tweens

class Tan : public Engine::Component {
public:
    /// Kind of piece; it fits any niche with the same id.
    int32_t pieceId = 0;
    /// Smallest turn in degrees that maps the shape onto itself (90 square, 180 parallelogram,
    /// 360 or 0 for a shape without turn symmetry).
    int32_t rotationalSymmetry = 0;

    int32_t PieceId() const { return pieceId; }
    int32_t RotationalSymmetry() const { return rotationalSymmetry; }

    /// True once the piece has snapped into a niche.
    bool IsInPosition() const { return isInPosition; }
    /// Stores the flag; a piece in position can no longer be touched (its selectable is disabled
    /// and its image stops taking pointer hits), and one taken out of position could be again.
    void SetIsInPosition(bool value);

    /// The snap's tweens on this object, or null when scene data gave the piece none.
    Tweens::TweenPosition* PositionTween() const;
    Tweens::TweenRotation* RotationTween() const;
    Tweens::TweenAlpha* AlphaTween() const;

private:
    bool isInPosition = false;
};
