/*
 * Tests how a canvas scaler turns the display's size and DPI, together with its own settings, into
 * the canvas's scale factor and reference pixels per unit. Settings are plain fields on the
 * scaler; they reach the canvas only when its handling step runs, so the tests change fields, step
 * a frame and then read the canvas. Further tests cover a subclass that hooks into that step, the
 * reset when the scaler is disabled, and the canvas refusing scale factors that are not positive.
 */
#include "ui_test_support.h"

using namespace Engine;
using namespace Engine::UITest;

namespace {

class CanvasScalerTest : public UIFixture {};

TEST_F(CanvasScalerTest, ScaleFactorPerMode) {
    // One row holds the settings and display for a frame, followed by the two values the canvas
    // must then report.
    struct Case {
        const char* what;
        ScaleMode mode;
        ScreenMatchMode match;
        // Weight between the width ratio (0) and the height ratio (1). The blend is done on
        // logarithms: 1600 × 600 gives ratios 2 and 1, so 0.5 yields 2^0.5; 1600 × 300 gives 2 and
        // 0.5, whose logarithms cancel to 1.
        float matchWidthOrHeight;
        PhysicalUnit unit;
        Vec2i screen;
        // 0 stands for an unknown DPI and makes the scaler use its fallback of 96.
        float dpi;
        // For physical units this is the DPI divided by the units in an inch: 144 / 72 points = 2,
        // 254 / 25.4 millimetres = 10.
        float scale;
        // Stays at 100 except for physical units, where it is 100 × units per inch / sprite DPI:
        // for points 100 × 72 / 96 = 75.
        float referencePixelsPerUnit;
    };
    // Reference resolution 800 × 600, constant scale factor 1.5, fallback DPI 96, sprite DPI 96.
    const Case cases[] = {
        {"constant pixel size takes the scale factor",
         ScaleMode::ConstantPixelSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Points,
         {1920, 1080},
         0,
         1.5f,
         100},
        {"match width: twice as wide",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Points,
         {1600, 600},
         0,
         2,
         100},
        {"match height: twice as wide",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         1,
         PhysicalUnit::Points,
         {1600, 600},
         0,
         1,
         100},
        {"half-way match blends in log space",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         PhysicalUnit::Points,
         {1600, 600},
         0,
         std::sqrt(2.0f),
         100},
        {"half-way match: wider and shorter cancel",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0.5f,
         PhysicalUnit::Points,
         {1600, 300},
         0,
         1,
         100},
        {"a match above 1 counts as 1",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight,
         3,
         PhysicalUnit::Points,
         {1600, 600},
         0,
         1,
         100},
        {"expand takes the smaller ratio",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Expand,
         0,
         PhysicalUnit::Points,
         {1280, 800},
         0,
         1.3333333f,
         100},
        {"shrink takes the larger ratio",
         ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::Shrink,
         0,
         PhysicalUnit::Points,
         {1280, 800},
         0,
         1.6f,
         100},
        {"physical points at the device's DPI",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Points,
         {1280, 800},
         144,
         2,
         75},
        {"physical points at the fallback DPI",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Points,
         {1280, 800},
         0,
         96.0f / 72.0f,
         75},
        {"physical inches",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Inches,
         {1280, 800},
         160,
         160,
         100.0f / 96.0f},
        {"physical millimetres",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Millimeters,
         {1280, 800},
         254,
         10,
         100 * 25.4f / 96},
        {"physical centimetres",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Centimeters,
         {1280, 800},
         254,
         100,
         100 * 2.54f / 96},
        {"physical picas",
         ScaleMode::ConstantPhysicalSize,
         ScreenMatchMode::MatchWidthOrHeight,
         0,
         PhysicalUnit::Picas,
         {1280, 800},
         96,
         16,
         100 * 6.0f / 96},
    };
    // One canvas and scaler serve all rows, so the loop must write every setting each time or a
    // row would inherit values from the one before.
    Canvas* canvas = MakeCanvas("Canvas", false);
    auto* scaler = canvas->sceneObject().AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display().SetResolution(c.screen);
        display().SetDpi(c.dpi);
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWidthOrHeight;
        scaler->physicalUnit = c.unit;
        // Set for every row although only constant pixel size may use it; the other rows expect
        // different scales and so show that their modes ignore it.
        scaler->scaleFactor = 1.5f;
        scaler->referenceResolution = {800, 600};
        // The handling step runs every frame and applies the settings to the canvas.
        Step();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->referencePixelsPerUnit(), c.referencePixelsPerUnit, 1e-3f);
        // The canvas's own width is in scaled units, so multiplying by the scale must give back
        // the screen width: at scale 2 a 1600 pixel screen is 800 units wide. The tolerance is
        // wider because the width magnifies any error in the scale.
        EXPECT_NEAR(canvas->rect()->rect().width * canvas->scaleFactor(), static_cast<float>(c.screen.x),
                    1e-2f);
    }
}

// A derived scaler overrides the handling step and calls the base.
class FixedRatioScaler : public CanvasScaler {
public:
    int handled = 0;
    void Handle() override {
        ++handled;
        // Both fields are set before the base call, because that call applies them to the canvas;
        // set afterwards, they would miss the current pass.
        uiScaleMode = ScaleMode::ConstantPixelSize;
        scaleFactor = 3;
        CanvasScaler::Handle();
    }
};

TEST_F(CanvasScalerTest, ADerivedScalerOverridesTheHandlingStep) {
    Canvas* canvas = MakeCanvas("Canvas", false);
    auto* scaler = canvas->sceneObject().AddComponent<FixedRatioScaler>();
    EXPECT_EQ(scaler->handled, 1); // when enabled
    Step(3);
    // One call on enabling plus one for each of the three frames.
    EXPECT_EQ(scaler->handled, 4);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
    scaler->SetEnabled(false);
    // Disabling puts the canvas back to a scale of 1 at once, without another frame.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
}

TEST_F(CanvasScalerTest, ABadScaleFactorIsRefused) {
    Canvas* canvas = MakeCanvas("Canvas", false);
    // A valid value goes in first, so that the check below can tell a refused value from one that
    // was clamped or reset to 1.
    canvas->SetScaleFactor(2);
    canvas->SetScaleFactor(0);
    canvas->SetScaleFactor(-1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    // Zero and the negative value each log their own error.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "scale factor"), 2);
}

} // namespace
