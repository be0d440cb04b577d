/*
 * Finds a button's label by searching its object tree, and builds the text, colour and set-up
 * operations on that search. The SetInteractable overloads for lists pass each element to the one
 * for a single control, which ignores null.
 */
#include "utilities/ui_button_utilities.h"

#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "utilities/scene_object_utilities.h"

namespace Orvale::Utilities::UI {

namespace {

Engine::TextLabel* FirstLabelIn(const Engine::SceneObject& o) {
    if (auto* label = o.GetComponent<Engine::TextLabel>())
        return label;
    for (const auto& child : o.children())
        if (child->activeSelf())
            if (auto* label = FirstLabelIn(*child))
                return label;
    return nullptr;
}

} // namespace

Engine::TextLabel* UIButtonUtilities::FirstLabel(Engine::UIButton* button) {
    // The button's own flag is not asked: a hidden button's label can still be set up.
    return button ? FirstLabelIn(button->sceneObject()) : nullptr;
}

std::optional<std::string> UIButtonUtilities::GetText(Engine::UIButton* button) {
    // A label without text gives an empty string; only a missing label gives nullopt.
    if (Engine::TextLabel* label = FirstLabel(button))
        return label->text();
    return std::nullopt;
}

void UIButtonUtilities::SetText(Engine::UIButton* button, const std::string& text, Engine::ColorRGBA color) {
    Engine::TextLabel* label = FirstLabel(button);
    if (!label)
        return;
    label->SetText(text);
    // (0, 0, 0, 0) means keep the present colour; any other value, such as (0, 0, 0, 1), is
    // applied.
    if (color != Engine::ColorRGBA(0, 0, 0, 0))
        label->SetColor(color);
}

void UIButtonUtilities::Setup(Engine::UIButton* button, bool active, const std::string& text,
                              Engine::ColorRGBA normalColor, Engine::ColorRGBA textColor) {
    if (!button)
        return;
    SceneObjectUtilities::SetSceneObjectActive(static_cast<Engine::Component*>(button), active);
    // Changing a copy keeps the block's other colours. normalColor has no value that means keep:
    // (0, 0, 0, 0) is applied as it is.
    Engine::ColorBlock colors = button->colors();
    colors.normalColor = normalColor;
    colors.highlightedColor = normalColor;
    button->SetColors(colors);
    SetText(button, text, textColor);
}

void UIButtonUtilities::SetInteractable(Engine::UISelectable* selectable, bool interactable) {
    if (selectable)
        selectable->SetInteractable(interactable);
}

void UIButtonUtilities::SetInteractable(const std::vector<Engine::Ref<Engine::UISelectable>>* selectables,
                                        bool interactable) {
    if (!selectables)
        return;
    for (const auto& s : *selectables)
        SetInteractable(s.Get(), interactable);
}

void UIButtonUtilities::SetInteractable(const std::vector<Engine::UISelectable*>* selectables, bool interactable) {
    if (!selectables)
        return;
    for (Engine::UISelectable* s : *selectables)
        SetInteractable(s, interactable);
}

} // namespace Orvale::Utilities::UI
