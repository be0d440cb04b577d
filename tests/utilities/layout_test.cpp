#include "../engine/ui/ui_test_support.h"

#include "engine/ui/text_label.h"
#include "utilities/canvas_safe_area_helper.h"
#include "utilities/connector.h"
#include "utilities/discrete_best_fit.h"

#include <sstream>

using namespace Engine;
using namespace Engine::UITest;
using namespace Orvale::Utilities::UI;

namespace {

class LayoutTest : public UIFixture {
public:
    LayoutTest() { canvas = MakeCanvas(); }
    Canvas* canvas = nullptr;
};

// --- Connector ------------------------------------------------------------------------------------

TEST_F(LayoutTest, TheConnectorRunsFromOneElementToTheOtherAFrameLater) {
    UIRect* from = MakeRect(canvas->sceneObject(), "From", {0, 0}, {10, 10}); // screen (400, 300)
    UIRect* to = MakeRect(canvas->sceneObject(), "To", {3, 4}, {10, 10});
    UIRect* bar = MakeRect(canvas->sceneObject(), "Bar", {-200, -200}, {1, 8});
    auto* connector = SceneObject::Create("Connector")->AddComponent<Connector>();
    connector->from = from;
    connector->to = to;
    connector->line = bar;
    Step();
    connector->Connect();
    EXPECT_EQ(bar->sizeDelta().x, 1) << "laid one frame later";
    Step();
    EXPECT_NEAR(bar->sizeDelta().x, 5, 1e-4f);
    EXPECT_EQ(bar->sizeDelta().y, 8) << "the height stays";
    EXPECT_EQ(bar->pivot(), Vec2(0, 0.5f));
    EXPECT_NEAR(bar->worldPosition().x, 400, 1e-3f);
    EXPECT_NEAR(bar->worldPosition().y, 300, 1e-3f);
    EXPECT_NEAR(bar->transform().eulerAngles().z, 53.1301f, 1e-3f);

    to->SetAnchoredPosition({0, -7}); // straight below: -90 degrees
    connector->ActuallyConnect();
    EXPECT_NEAR(bar->sizeDelta().x, 7, 1e-4f);
    EXPECT_NEAR(bar->transform().eulerAngles().z, 270, 1e-3f);

    connector->to = nullptr;
    connector->Connect(); // nothing to lay
    Step();
    EXPECT_NEAR(bar->sizeDelta().x, 7, 1e-4f);
    EXPECT_EQ(connector->Canvas(), canvas);
}

// --- DiscreteBestFit ------------------------------------------------------------------------------

class BestFitTest : public LayoutTest {
public:
    /// A label of `size` canvas units with a DiscreteBestFit over `range` in steps of `step`.
    DiscreteBestFit* MakeFit(const std::string& text, Vec2 size, Vec2i range, int step) {
        UIRect* r = MakeRect(canvas->sceneObject(), "Label", {0, 0}, size);
        SceneObject& o = r->sceneObject();
        o.SetActive(false);
        label = o.AddComponent<TextLabel>();
        label->SetText(text);
        auto* fit = o.AddComponent<DiscreteBestFit>();
        fit->range = range;
        fit->step = step;
        o.SetActive(true);
        return fit;
    }
    float Width(const std::string& text, int size) const {
        float w = 0;
        for (char c : text)
            w += label->GetCharacterAdvance(static_cast<unsigned char>(c), static_cast<float>(size)).value_or(0);
        return w;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::stringstream s(text);
        for (std::string line; std::getline(s, line, '\n');)
            out.push_back(line);
        return out;
    }
    TextLabel* label = nullptr;
};

TEST_F(BestFitTest, TextThatFitsKeepsTheLargestSizeAndNoNewFitStarts) {
    DiscreteBestFit* fit = MakeFit("Hello", {400, 100}, {10, 30}, 2);
    EXPECT_FALSE(label->bestFit()) << "the label's own best fit is off";
    EXPECT_EQ(label->horizontalOverflow(), HorizontalWrapMode::Overflow);
    Step();
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(fit->LastTriedSizes(), (std::vector<int>{30}));
    Step(3);
    EXPECT_EQ(fit->FitCount(), 1) << "nothing changed, so no new fit";
}

TEST_F(BestFitTest, WordsMoveToNewLinesAndTheLargestFittingSizeWins) {
    const std::string text = "Turn the piece and drop it into its place";
    DiscreteBestFit* fit = MakeFit(text, {300, 100}, {10, 40}, 3);
    Step();
    const int size = label->fontSize();
    const std::vector<int>& tried = fit->LastTriedSizes();
    ASSERT_FALSE(tried.empty());
    EXPECT_EQ(tried.back(), size) << "the last size tried is the one that fit";
    for (size_t i = 0; i < tried.size(); ++i)
        EXPECT_EQ(tried[i], 40 - 3 * static_cast<int>(i)) << "sizes from the largest down by the step";
    EXPECT_LT(size, 40);
    const std::vector<std::string> lines = Lines(label->text());
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_LT(Width(lines[i], size), 300) << "every line fits the width";
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].back(), ' ') << "a line feed goes in before the word that starts a line";
        }
        EXPECT_NE(lines[i].front(), ' ');
        joined += lines[i];
    }
    EXPECT_EQ(joined, text) << "nothing but line feeds is added";
    EXPECT_LT(std::ceil((1.5f * static_cast<float>(lines.size() - 1) + 1) * static_cast<float>(size)), 100);

    // A new text starts a new fit in the next frame, from the plain text.
    label->SetText("Well\ndone");
    Step();
    EXPECT_EQ(fit->FitCount(), 2);
    EXPECT_EQ(label->text(), "Welldone");
}

TEST_F(BestFitTest, AWordWiderThanTheBoxFailsEverySize) {
    struct Case {
        const char* name;
        const char* text;
    };
    // "cdefghij" is wider than the box at every size tried, "ab" is not.
    const Case cases[] = {{"alone", "cdefghij"}, {"after another word", "ab cdefghij"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscreteBestFit* fit = MakeFit(c.text, {55, 400}, {10, 20}, 5);
        ASSERT_GT(Width("cdefghij", 15), 55);
        ASSERT_LT(Width("ab ", 20), 55);
        Step();
        EXPECT_EQ(fit->LastTriedSizes(), (std::vector<int>{20, 15}));
        EXPECT_EQ(label->fontSize(), 10) << "the size below the smallest tried";
        Destroy(&label->sceneObject());
        Step();
    }
}

TEST_F(BestFitTest, RightToLeftLinesKeepTheirReadingOrder) {
    // Display order, as the right-to-left labels hold it: the first word read ("aa") is on the right.
    DiscreteBestFit* fit = MakeFit("dd cc bb aa", {0, 400}, {20, 22}, 2);
    label->SetRightToLeftLines(true);
    label->uiRect()->SetSizeDelta({Width("bb aa", 22) + 4, 400}); // two words a line
    Step();
    EXPECT_EQ(fit->LastTriedSizes(), (std::vector<int>{22}));
    EXPECT_EQ(label->fontSize(), 22);
    EXPECT_EQ(label->text(), "bb aa\ndd cc") << "the first line holds the words read first";
}

TEST_F(BestFitTest, NoSizeToTryAndARefusedStep) {
    DiscreteBestFit* fit = MakeFit("a\nb c", {400, 100}, {10, 10}, 1);
    Step();
    EXPECT_TRUE(fit->LastTriedSizes().empty());
    EXPECT_EQ(label->fontSize(), 10);
    EXPECT_EQ(label->text(), "ab c") << "line feeds are always removed first";
    Destroy(&label->sceneObject());
    Step();

    fit = MakeFit("far too long for the box", {20, 20}, {10, 30}, 0);
    Step(); // returns: a step of 0 would try for ever
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "step 0 must be at least 1"), 1);
    Step(2);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "step 0 must be at least 1"), 1) << "refused once, not every frame";
}

// --- CanvasSafeAreaHelper -------------------------------------------------------------------------

class SafeAreaTest : public LayoutTest {
public:
    SafeAreaTest() {
        CanvasSafeAreaHelper::ResetScreenChangeVars();
        platform.appInfo.SetMobilePlatform(true);
        display().SetOrientation(ScreenOrientation::LandscapeLeft);
        // A notch on the left: the leftmost 60 pixels are not safe.
        display().SetSafeArea(Rect(60, 0, 740, 600));
        orientationChanges = CanvasSafeAreaHelper::onOrientationChange().Connect([this] { ++turns; });
    }
    ~SafeAreaTest() override { CanvasSafeAreaHelper::ResetScreenChangeVars(); }

    UIRect* MakeHelper(Canvas* c, const std::string& panelName) {
        SceneObject& o = c->sceneObject();
        UIRect* panel = MakeRect(o, panelName, {0, 0}, {100, 100});
        auto* helper = o.AddComponent<CanvasSafeAreaHelper>();
        helper->safeAreaRects = std::vector<Ref<UIRect>>{Ref<UIRect>(panel)};
        return panel;
    }

    int turns = 0;
    ScopedConnection orientationChanges;
};

TEST_F(SafeAreaTest, RectanglesFollowTheSafeAreaAndTheNotchAsItMoves) {
    UIRect* panel = MakeHelper(canvas, "Panel");
    Canvas* second = MakeCanvas("Second");
    UIRect* other = MakeHelper(second, "Other");
    Step();
    EXPECT_NEAR(panel->anchorMin().x, 60.0f / 800, 1e-5f);
    EXPECT_NEAR(panel->anchorMax().x, 1, 1e-5f);
    EXPECT_EQ(panel->anchorMin().y, 0);
    EXPECT_EQ(panel->anchorMax().y, 1);
    EXPECT_NEAR(panel->GetScreenRect().x, 60, 1e-3f) << "the panel starts right of the notch";
    EXPECT_NEAR(panel->GetScreenRect().width, 740, 1e-3f);
    EXPECT_EQ(turns, 0);

    // Turned the other way round: the same size of safe area, the notch now on the right.
    display().SetOrientation(ScreenOrientation::LandscapeRight);
    display().SetSafeArea(Rect(0, 0, 740, 600));
    Step();
    EXPECT_EQ(turns, 1) << "one helper runs the checks, however many canvases have one";
    EXPECT_TRUE(CanvasSafeAreaHelper::isLandscape());
    for (UIRect* r : {panel, other}) {
        SCOPED_TRACE(r->name());
        EXPECT_NEAR(r->anchorMin().x, 0, 1e-5f);
        EXPECT_NEAR(r->anchorMax().x, 740.0f / 800, 1e-5f);
    }
    Step(3);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(CanvasSafeAreaHelper::GetSafeAreaSize(), panel->rect().size());
}

TEST_F(SafeAreaTest, ADesktopAnnouncesResolutionChangesAndSizesFallBackToTheCanvas) {
    platform.appInfo.SetMobilePlatform(false);
    auto* helper = canvas->sceneObject().AddComponent<CanvasSafeAreaHelper>();
    int resized = 0;
    ScopedConnection c = CanvasSafeAreaHelper::onResolutionChange().Connect([&] { ++resized; });
    Step();
    EXPECT_EQ(CanvasSafeAreaHelper::GetSafeAreaSize(), CanvasSafeAreaHelper::GetCanvasSize())
        << "no helper has rectangles";
    display().SetResolution({600, 900});
    Step();
    EXPECT_EQ(resized, 1);
    EXPECT_FALSE(CanvasSafeAreaHelper::isLandscape());
    EXPECT_EQ(turns, 0);
    Destroy(&helper->sceneObject());
    Step();
    EXPECT_TRUE(CanvasSafeAreaHelper::helpers().empty());
    EXPECT_EQ(CanvasSafeAreaHelper::GetCanvasSize(), Vec2(0, 0));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no canvas has a safe-area helper"), 1);
}

} // namespace
