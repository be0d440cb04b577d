#pragma once
// DrawListElement ("DrawListElement"): one coordinate label ("A1", "C4", …) of the move list or of
// the export card's list; the board clones one per move from a per-column template.

#include "engine/core/component.h"

#include <string_view>

namespace Engine {
class TextLabel;
}

class DrawListElement : public Engine::Component {
public:
    /// The label that shows the coordinate (scene data).
    Engine::Ref<Engine::TextLabel> text;

    /// Sets the label's text; a label without its text label logs an error and shows nothing.
    void SetText(std::string_view value);
};
