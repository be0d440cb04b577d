/*
 * Connects a slot's scene references to the shared preview-line functions, passing its own
 * markers, line and log tag, and switches the highlight image. Drawing the preview and setting the
 * highlight are independent of each other.
 */
#include "drawing/save_slot_button.h"

#include "drawing/internal/preview_line.h"
#include "drawing/line/line_wrapper.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"

ORVALE_REGISTER_TYPE(SaveSlotButton, "SaveSlotButton") {
    type.Field("lineDrawer", &SaveSlotButton::lineDrawer)
        .Field("points", &SaveSlotButton::points)
        .Field("selectedImage", &SaveSlotButton::selectedImage)
        .Field("button", &SaveSlotButton::button)
        .Operation("Selected", &SaveSlotButton::SetSelected);
}

namespace {
constexpr const char* kTag = "[SaveSlotButton] ";
}

Engine::UIButton* SaveSlotButton::Button() {
    // A successful lookup is kept in the field; if the object has no such component, the field
    // stays null and the next call looks again.
    if (!button)
        button = GetComponent<Engine::UIButton>();
    return button.Get();
}

void SaveSlotButton::SetCoordinates(std::span<const Engine::Vec2i> moves) {
    Drawing::Internal::ShowPreview(lineDrawer.Get(), points, moves, kTag, &sceneObject());
}

void SaveSlotButton::SetSelected(bool value) {
    if (Engine::UIImage* image = selectedImage.Get())
        image->SetEnabled(value);
}

Engine::Vec2 SaveSlotButton::GetElementPosition(Engine::Vec2i c) const {
    return Drawing::Internal::MarkerPosition(points, lineDrawer.Get(), c, kTag, &sceneObject());
}
