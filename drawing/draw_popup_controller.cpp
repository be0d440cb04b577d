/*
 * Fills the popup from localization keys, then fits the message into the space that is left.
 * Initialize sets texts and visibility and ends in PlaceDescription. That method computes from a
 * kept copy of the message's scene rectangle, not from the current one, so repeated dialogs with
 * different parts hidden do not add up their changes.
 */
#include "drawing/draw_popup_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_raw_image.h"
#include "localization/localization.h"

#include <algorithm>
#include <string>

ORVALE_REGISTER_TYPE(DrawPopupController, "DrawPopupController") {
    type.Field("title", &DrawPopupController::title)
        .Field("description", &DrawPopupController::description)
        .Field("preview", &DrawPopupController::preview)
        .Field("cancelButton", &DrawPopupController::cancelButton);
}

namespace {

constexpr const char* kTag = "[DrawPopupController] ";

// A key without a translation is shown as it is, so the label is not left blank.
std::string Text(std::string_view key) {
    return Orvale::Utilities::Localization::Get(key).value_or(std::string(key));
}

// As localized labels do: right-to-left texts come in visual order and wrap from the right, so a
// long Arabic message starts on its first line.
void SetText(Engine::TextLabel& label, std::string_view key) {
    label.SetText(Text(key));
    label.SetRightToLeftLines(Orvale::Utilities::Localization::IsRTL());
}

void ShowObject(Engine::Component* part, bool show) {
    if (part)
        part->sceneObject().SetActive(show);
}

} // namespace

void DrawPopupController::Initialize(std::string_view titleKey, std::string_view descriptionKey,
                                     bool showCancelButton, bool showPreview) {
    if (Engine::TextLabel* label = title.Get()) {
        // Set both ways each time, because the previous dialog may have hidden the title.
        label->sceneObject().SetActive(!titleKey.empty());
        if (!titleKey.empty())
            SetText(*label, titleKey);
    } else if (!titleKey.empty()) {
        // A missing title label is an error only when there is a title to show.
        Engine::Log::Error(std::string(kTag) + "There is no title label", &sceneObject());
    }
    if (Engine::TextLabel* label = description.Get())
        SetText(*label, descriptionKey);
    else
        Engine::Log::Error(std::string(kTag) + "There is no description label", &sceneObject());
    ShowObject(cancelButton.Get(), showCancelButton);
    ShowObject(preview.Get(), showPreview);
    PlaceDescription(titleKey.empty(), !showPreview);
}

void DrawPopupController::PlaceDescription(bool overTitle, bool overPreview) {
    Engine::TextLabel* label = description.Get();
    auto* rect = label ? label->sceneObject().GetComponent<Engine::UIRect>() : nullptr;
    // Only rectangles placed at the same point of the same parent can be joined by their sizes.
    if (!rect || rect->anchorMin() != rect->anchorMax())
        return;
    // Only the first call sees the rectangle untouched; the last two lines of this method change
    // it.
    if (!m_placeKept) {
        m_descriptionPosition = rect->anchoredPosition();
        m_descriptionSize = rect->sizeDelta();
        m_placeKept = true;
    }
    const float pivotY = rect->pivot().y;
    // With point anchors, sizeDelta is the real size and the position is that of the pivot.
    // Position 10, height 100 and pivot 0.5 give a bottom of -40 and a top of 60.
    float bottom = m_descriptionPosition.y - pivotY * m_descriptionSize.y;
    float top = bottom + m_descriptionSize.y;
    const auto join = [&](Engine::Component* part, bool hidden) {
        auto* room = part && hidden ? part->sceneObject().GetComponent<Engine::UIRect>() : nullptr;
        // Edges can be compared only when both rectangles measure from the same anchor in the same
        // parent; otherwise the hidden part's room is left unused.
        if (!room || room->anchorMin() != room->anchorMax() || room->anchorMin() != rect->anchorMin() ||
            room->parentRect() != rect->parentRect())
            return;
        const float roomBottom = room->anchoredPosition().y - room->pivot().y * room->sizeDelta().y;
        // Takes in the hidden part and any gap between. A title from 80 to 140 stretches the
        // message's -40 to 60 into -40 to 140.
        bottom = std::min(bottom, roomBottom);
        top = std::max(top, roomBottom + room->sizeDelta().y);
    };
    join(title.Get(), overTitle);
    join(preview.Get(), overPreview);
    rect->SetSizeDelta({m_descriptionSize.x, top - bottom});
    // Places the pivot within the new height: -40 + 0.5 * 180 = 50. With nothing joined this gives
    // back the kept place; x and width do not change.
    rect->SetAnchoredPosition({m_descriptionPosition.x, bottom + pivotY * (top - bottom)});
}
