#pragma once
// DrawPopupController ("DrawPopupController"): fills the drawing board's one popup (title,
// description, preview image, cancel button). The board shows and hides the popup's own object.

#include "engine/core/component.h"
#include "engine/math/vec.h"

#include <string_view>

namespace Engine {
class TextLabel;
class UIButton;
class UIRawImage;
} // namespace Engine

class DrawPopupController : public Engine::Component {
public:
    /// The title label; hidden when a dialog has no title.
    Engine::Ref<Engine::TextLabel> title;
    /// The message label.
    Engine::Ref<Engine::TextLabel> description;
    /// The picture of the export card (its texture comes from scene data).
    Engine::Ref<Engine::UIRawImage> preview;
    /// The cancel button; shown only for questions.
    Engine::Ref<Engine::UIButton> cancelButton;

    /// Shows the texts of the two localization keys (an empty title key hides the title) and
    /// shows or hides the cancel button and the preview. The message also takes the room of a hidden
    /// title or preview, so it sits in the middle of the panel's free space, not beside a gap.
    void Initialize(std::string_view titleKey, std::string_view descriptionKey, bool showCancelButton,
                    bool showPreview);

private:
    void PlaceDescription(bool overTitle, bool overPreview);

    // The message's own place from scene data, kept at the first Initialize.
    bool m_placeKept = false;
    Engine::Vec2 m_descriptionPosition;
    Engine::Vec2 m_descriptionSize;
};
