#pragma once
// Makes a text label show the text of a localization key, before its first frame and again
// each time it is enabled afterwards (a language change shows the next time the screen opens).

#include "engine/core/component.h"
#include "localization/composite_format.h"

#include <optional>
#include <vector>

#include <string>

namespace Engine {
class TextLabel;
}

class UILocalize : public Engine::Component {
public:
    /// The key; when empty, the label's own text at the first refresh becomes the key.
    std::string key;

    /// The label to write: the one set in scene data, else the one on this object (looked up each time).
    Engine::TextLabel* Label() const;
    /// Writes a non-empty text into the label; an empty or missing text leaves it unchanged.
    void value(const std::optional<std::string>& text);
    /// Fetches the key's text and shows it.
    void OnLocalize();

    Engine::Ref<Engine::TextLabel> label;

protected:
    void OnEnabled() override;
    void BeforeFirstFrame() override;

private:
    bool mStarted = false;
};

/// The same, with composite-format arguments ({0}, {1}, …) filled in from `formatArgs`.
class UIFormattedLocalize : public Engine::Component {
public:
    std::string key;
    /// Arguments for the placeholders; set by code.
    std::vector<Orvale::Utilities::FormatArgument> formatArgs;

    /// The text of the label on this object, or nothing without one.
    std::optional<std::string> value() const;
    void value(const std::optional<std::string>& text);
    void OnLocalize();

protected:
    void OnEnabled() override;
    void BeforeFirstFrame() override;

private:
    bool mStarted = false;
};
