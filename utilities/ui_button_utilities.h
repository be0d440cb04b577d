#pragma once
// UIButtonUtilities: read and set a button's label, set a button up in one call, and switch
// controls between interactive and not. Every operation does nothing on a missing control.

#include "engine/core/object.h"
#include "engine/math/color.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class TextLabel;
class UIButton;
class UISelectable;
} // namespace Engine

namespace Orvale::Utilities::UI {

class UIButtonUtilities {
public:
    /// The text of the button's first text label, or nothing.
    static std::optional<std::string> GetText(Engine::UIButton* button);
    /// Sets the label's text and, unless `color` is (0, 0, 0, 0), its colour.
    static void SetText(Engine::UIButton* button, const std::string& text, Engine::ColorRGBA color);
    /// Shows or hides the button, makes its normal and highlighted colours `normalColor` and sets its label.
    static void Setup(Engine::UIButton* button, bool active, const std::string& text, Engine::ColorRGBA normalColor,
                      Engine::ColorRGBA textColor);
    /// Sets one control's interactive flag.
    static void SetInteractable(Engine::UISelectable* selectable, bool interactable);
    /// Sets the flag of every control of the list in order; an absent list does nothing.
    static void SetInteractable(const std::vector<Engine::Ref<Engine::UISelectable>>* selectables, bool interactable);
    static void SetInteractable(const std::vector<Engine::UISelectable*>* selectables, bool interactable);

    /// The button's first text label: on its own object, else on the first descendant (depth first)
    /// that is active itself, whether or not the button is shown.
    static Engine::TextLabel* FirstLabel(Engine::UIButton* button);
};

} // namespace Orvale::Utilities::UI
