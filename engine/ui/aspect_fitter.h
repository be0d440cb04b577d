#pragma once
// The aspect fitter ("Engine.AspectFitter"): keeps its rectangle at a width-to-height ratio, by
// deriving one side from the other or by fitting into or covering the parent's rectangle. It is
// applied by the canvas layout pass each frame and when it is enabled.

#include "engine/core/component.h"

namespace Engine {

/// How the aspect fitter sizes its rectangle.
enum class AspectMode : int32_t {
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4
};

class AspectFitter : public Component {
public:
    AspectFitter() = default;
    AspectFitter(const AspectFitter& other) = default;

    AspectMode aspectMode() const { return m_aspectMode; }
    void SetAspectMode(AspectMode mode);
    /// Width divided by height; values of 0 or less count as 1.
    float aspectRatio() const { return m_aspectRatio; }
    void SetAspectRatio(float ratio);

    /// Resizes the rectangle now (the layout pass calls it before laying out the children).
    void Apply();

protected:
    void OnEnabled() override;

private:
    friend struct AspectFitterFields;
    AspectMode m_aspectMode = AspectMode::None;
    float m_aspectRatio = 1;
};

} // namespace Engine
