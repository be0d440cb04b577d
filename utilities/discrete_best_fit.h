#pragma once
// DiscreteBestFit ("Orvale.Utilities.UI.DiscreteBestFit"): fits a text label's content into its
// rectangle by trying font sizes from `range.y` down in steps of `step` and putting its own line
// feeds between words. A fit starts in the frame after the label's font, text, size or rectangle
// changed; line feeds of an earlier fit are dropped first, so each fit starts from the plain text.
//
// The sizes tried are range.y, range.y − step, … down to the smallest that is still at least
// range.x + step; the first that fits is applied with its line feeds. When none fits, the next size
// down is applied (unmeasured) with the line feeds of the last try. A word wider than the box makes
// a size fail. A step of 0 or less is refused with an error: the label gets range.y unfitted.
// Measures are in the label's canvas units (the rectangle and the glyph advances alike).

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Font;
class TextLabel;
} // namespace Engine

namespace Orvale::Utilities::UI {

class DiscreteBestFit : public Engine::Component {
public:
    DiscreteBestFit() = default;
    /// A copy (cloning) starts without a fit in progress.
    DiscreteBestFit(const DiscreteBestFit& other);

    /// True while a fit runs.
    bool IsFitting() const { return m_fitting; }
    /// The sizes tried by the last fit, largest first (tests and benchmarks).
    const std::vector<int>& LastTriedSizes() const { return m_triedSizes; }
    /// How many fits have run (tests and benchmarks).
    int FitCount() const { return m_fitCount; }

    Engine::Ref<Engine::TextLabel> text;
    Engine::Vec2i range{0, 0};
    int32_t step = 1;
    std::shared_ptr<Engine::Font> lastFont;
    std::string lastText;
    int32_t lastSize = 0;
    Engine::Rect lastRect{};
    Engine::RoutineHandle fitRoutine;

protected:
    void OnCreation() override;
    void EveryFrame() override;

private:
    Engine::Routine FitRoutine();
    void Record(Engine::TextLabel& label, const Engine::Rect& rect);

    bool m_fitting = false;
    std::vector<int> m_triedSizes;
    int m_fitCount = 0;
};

} // namespace Orvale::Utilities::UI
