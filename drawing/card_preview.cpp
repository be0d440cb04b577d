/*
 * Shows a list of grid moves as a line through marker objects and looks up a single marker's
 * position. Both methods pass the same line and markers to shared helpers, with this component's
 * tag and object.
 */
#include "drawing/card_preview.h"

#include "drawing/internal/preview_line.h"
#include "drawing/line/line_wrapper.h"
#include "engine/core/scene_object.h"

ORVALE_REGISTER_TYPE(CardPreview, "CardPreview") {
    type.Field("lineDrawer", &CardPreview::lineDrawer).Field("points", &CardPreview::points);
}

namespace {
constexpr const char* kTag = "[CardPreview] ";
}

void CardPreview::SetCoordinates(std::span<const Engine::Vec2i> moves) {
    Drawing::Internal::ShowPreview(lineDrawer.Get(), points, moves, kTag, &sceneObject());
}

Engine::Vec2 CardPreview::GetElementPosition(Engine::Vec2i c) const {
    return Drawing::Internal::MarkerPosition(points, lineDrawer.Get(), c, kTag, &sceneObject());
}
