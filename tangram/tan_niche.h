#pragma once
// TanNiche: one outlined slot of the target shape; it takes a piece of its kind once.

#include "engine/core/component.h"

#include <cstdint>

namespace Engine {
class UIImage;
}
class Tan;

class TanNiche : public Engine::Component {
public:
    /// Kind of piece this slot takes.
    int32_t pieceId = 0;
    /// The slot's filled look; Fill shows its object.
    Engine::Ref<Engine::UIImage> image;

    int32_t PieceId() const { return pieceId; }
    /// True once a piece has filled the slot.
    bool IsFull() const { return isFull; }
    /// Marks the slot full and shows its filled look; the piece is not needed for that.
    void Fill(Tan* tan);

private:
    bool isFull = false;
};
