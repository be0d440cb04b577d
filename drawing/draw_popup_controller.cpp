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
            label->SetText(Text(titleKey));
    } else if (!titleKey.empty()) {
        Engine::Log::Error(std::string(kTag) + "There is no title label", &sceneObject());
    }
    if (Engine::TextLabel* label = description.Get())
        label->SetText(Text(descriptionKey));
    else
        Engine::Log::Error(std::string(kTag) + "There is no description label", &sceneObject());
    ShowObject(cancelButton.Get(), showCancelButton);
    ShowObject(preview.Get(), showPreview);
}
