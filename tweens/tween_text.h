#pragma once
// TweenText ("Tweens.TweenText"): a typewriter. The label shows the first part of `to` and keeps
// the rest inside a fully transparent colour tag, so the whole text holds its layout while the
// visible part grows. The label is looked up once and switched to rich text whenever the tween
// is enabled.

#include "tweens/tween.h"

#include <string>

namespace Engine {
class TextLabel;
}

namespace Tweens {

class TweenText : public Tween {
public:
    /// The label text between the ends: {0} the shown part, {1} the hidden rest.
    static constexpr const char* pattern = "{0}<color=#00000000>{1}</color>";

    /// The whole text, shown completely at the end of the run.
    std::string to;

    /// Has no start value: does nothing.
    void SetStartToCurrentValue() override {}
    /// `to` := the label's text now.
    void SetEndToCurrentValue() override;

    /// Types `str` into `target`'s label over `duration` seconds.
    static TweenText* Begin(Engine::SceneObject* target, float duration, std::string str);

    /// Where `text` splits after `units` UTF-16 units, as a byte offset into the UTF-8 text; a
    /// character outside the basic plane is never cut in half (it stays on the hidden side).
    static size_t SplitOffset(std::string_view text, int units);
    /// The length of `text` in UTF-16 units.
    static int Utf16Length(std::string_view text);

protected:
    void OnEnabled() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    Engine::TextLabel* Label();

    Engine::Ref<Engine::TextLabel> text;
    bool cached = false;
    std::string mShown; // reused from frame to frame
};

} // namespace Tweens
