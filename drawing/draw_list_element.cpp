/*
 * Passes a coordinate on to the referenced text label, which is looked up anew at each call. The
 * operation is registered as "Text", although the method is SetText.
 */
#include "drawing/draw_list_element.h"

#include "engine/core/log.h"
#include "engine/ui/text_label.h"

ORVALE_REGISTER_TYPE(DrawListElement, "DrawListElement") {
    type.Field("text", &DrawListElement::text).Operation("Text", &DrawListElement::SetText);
}

void DrawListElement::SetText(std::string_view value) {
    if (Engine::TextLabel* label = text.Get())
        label->SetText(value);
    else
        Engine::Log::Error("[DrawListElement] There is no text label to show \"" + std::string(value) + "\"",
                           &sceneObject());
}
