#include "drawing/draw_popup_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_raw_image.h"
#include "localization/localization.h"

#include <string>

ORVALE_REGISTER_TYPE(DrawPopupController, "DrawPopupController") {
    type.Field("title", &DrawPopupController::title)
        .Field("description", &DrawPopupController::description)
        .Field("preview", &DrawPopupController::preview)
        .Field("cancelButton", &DrawPopupController::cancelButton);
}

namespace {

constexpr const char* kTag = "[DrawPopupController] ";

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
        label->sceneObject().SetActive(!titleKey.empty());
        if (!titleKey.empty())
            SetText(*label, titleKey);
    } else if (!titleKey.empty()) {
        Engine::Log::Error(std::string(kTag) + "There is no title label", &sceneObject());
    }
    if (Engine::TextLabel* label = description.Get())
        SetText(*label, descriptionKey);
    else
        Engine::Log::Error(std::string(kTag) + "There is no description label", &sceneObject());
    ShowObject(cancelButton.Get(), showCancelButton);
    ShowObject(preview.Get(), showPreview);
}
