#pragma once
// CanvasSafeAreaHelper ("Orvale.Utilities.UI.CanvasSafeAreaHelper"): keeps chosen UI rectangles of a
// canvas inside the screen's safe area (the part free of notches and rounded corners) and announces
// orientation and resolution changes to code.
//
// Every live helper re-anchors its rectangles before its first frame. Every frame the first helper
// created checks the screen: on a mobile platform, the orientation and the safe area (its position
// as well as its size, so that turning from landscape left to landscape right, which keeps the size
// but moves the notch, re-anchors); elsewhere, the resolution. A change of the safe area re-anchors
// the rectangles of every helper.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "engine/platform/display.h"

#include <optional>
#include <vector>

namespace Engine {
class Canvas;
class UIRect;
} // namespace Engine

namespace Orvale::Utilities::UI {

class CanvasSafeAreaHelper : public Engine::Component {
public:
    CanvasSafeAreaHelper() = default;
    /// A copy (cloning) keeps the rectangle list; it joins the helpers when it is created.
    CanvasSafeAreaHelper(const CanvasSafeAreaHelper& other);

    /// Raised after an orientation change and after a resolution change; listeners come from code.
    static Engine::WiredEvent<>& onOrientationChange();
    static Engine::WiredEvent<>& onResolutionChange();
    /// Whether the screen is held in landscape, as the last change said (false at start).
    static bool isLandscape() { return State().isLandscape; }
    /// The platform's safe area of the screen, in pixels from the bottom-left corner.
    static Engine::Rect ScreenSafeArea();

    /// Anchors every rectangle of `safeAreaRects` so that it covers exactly the safe area.
    void ApplySafeArea();
    /// The size of the first helper's canvas rectangle; (0, 0) and an error when there is no helper.
    static Engine::Vec2 GetCanvasSize();
    /// The size of the first rectangle of the first helper that has a list, else GetCanvasSize().
    static Engine::Vec2 GetSafeAreaSize();

    static void OrientationChanged();
    static void ResolutionChanged();
    static void SafeAreaChanged();

    /// The live helpers in order of creation.
    static const std::vector<CanvasSafeAreaHelper*>& helpers() { return State().helpers; }
    /// Forgets the screen values taken so far (a new host, or a test with another screen).
    static void ResetScreenChangeVars();

    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::UIRect> canvasRect;
    std::optional<std::vector<Engine::Ref<Engine::UIRect>>> safeAreaRects;

protected:
    void OnCreation() override;
    void BeforeFirstFrame() override;
    void EveryFrame() override;
    void OnDestroyed() override;

private:
    struct Shared {
        bool isLandscape = false;
        std::vector<CanvasSafeAreaHelper*> helpers;
        bool screenChangeVarsInitialized = false;
        Engine::ScreenOrientation lastOrientation = Engine::ScreenOrientation::Portrait;
        Engine::Vec2 lastResolution{0, 0};
        Engine::Vec2 lastSafeArea{0, 0};
        // The whole rectangle: a notch that moves to the other side keeps the size.
        Engine::Rect lastSafeAreaRect{};
    };
    static Shared& State();
    void Leave();
};

} // namespace Orvale::Utilities::UI
