#include "localization/ui_localize.h"

#include "engine/ui/text_label.h"
#include "localization/localization.h"

using Orvale::Utilities::Localization;

ORVALE_REGISTER_TYPE(UILocalize, "UILocalize") {
    type.Field("label", &UILocalize::label)
        .Field("key", &UILocalize::key)
        .Operation("OnLocalize", &UILocalize::OnLocalize);
}

ORVALE_REGISTER_TYPE(UIFormattedLocalize, "UIFormattedLocalize") {
    type.Field("key", &UIFormattedLocalize::key).Operation("OnLocalize", &UIFormattedLocalize::OnLocalize);
}

Engine::TextLabel* UILocalize::Label() const {
    if (Engine::TextLabel* set = label.Get())
        return set;
    return GetComponent<Engine::TextLabel>();
}

namespace {
// Texts of a right-to-left table arrive in visual order; their label wraps them from the right.
void Show(Engine::TextLabel* label, const std::string& text) {
    label->SetText(text);
    label->SetRightToLeftLines(Localization::IsRTL());
}
} // namespace

void UILocalize::value(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return;
    if (Engine::TextLabel* l = Label())
        Show(l, *text);
}

void UILocalize::BeforeFirstFrame() {
    mStarted = true;
    OnLocalize();
}

void UILocalize::OnEnabled() {
    // The first enabling comes before the first frame, which refreshes anyway.
    if (mStarted)
        OnLocalize();
}

void UILocalize::OnLocalize() {
    if (key.empty())
        if (Engine::TextLabel* l = Label())
            key = l->text();
    if (key.empty())
        return;
    value(Localization::Get(key));
}

std::optional<std::string> UIFormattedLocalize::value() const {
    if (auto* l = GetComponent<Engine::TextLabel>())
        return l->text();
    return std::nullopt;
}

void UIFormattedLocalize::value(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return;
    if (auto* l = GetComponent<Engine::TextLabel>())
        Show(l, *text);
}

void UIFormattedLocalize::BeforeFirstFrame() {
    mStarted = true;
    OnLocalize();
}

void UIFormattedLocalize::OnEnabled() {
    if (mStarted)
        OnLocalize();
}

void UIFormattedLocalize::OnLocalize() {
    if (key.empty())
        if (auto* l = GetComponent<Engine::TextLabel>())
            key = l->text();
    if (key.empty())
        return;
    value(Localization::Get(key));
    // A failed formatting is swallowed without a message: the label keeps the unformatted text.
    // Formatting without arguments fails too, so a text without arguments keeps its "{{" as written.
    std::optional<std::string> current = value();
    if (!current || formatArgs.empty())
        return;
    if (auto formatted = Orvale::Utilities::CompositeFormat(*current, formatArgs))
        value(*formatted);
}
