/*
 * Checks the arithmetic that places a UIRect in its parent and maps it to the screen. Most tests
 * build a 400 × 300 parent, place a child through anchors, pivot, anchored position and size
 * delta, and compare the results with hand-computed values. The others put a canvas on top, where
 * the scale factor turns canvas units into pixels, and call UpdateLayout when a screen change or
 * an AspectFitter has to take effect. The tables keep their rows independent by making a new child
 * for each row.
 */
#include "ui_test_support.h"

#include "engine/ui/aspect_fitter.h"

using namespace Engine;
using namespace Engine::UITest;

namespace {

// Adds nothing to the fixture but the suite's name; each test still gets its own runtime, scene
// and 800 × 600 display.
class UIRectTest : public UIFixture {};

// The tolerance is absolute and applies to each coordinate on its own. A NaN fails the comparison,
// so it can't pass as near.
bool Near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps;
}

bool Near(Rect a, Rect b, float eps = 1e-3f) {
    return Near(a.position(), b.position(), eps) && Near(a.size(), b.size(), eps);
}

// The size is the parent's size times the anchor span, plus the size delta; the rect then starts
// at minus pivot times size. The position is the anchor point, taken at the pivot's fraction
// between the two anchors, plus the anchored position. For the margin row that is 400 - 40 = 360
// wide, starting at -0.5 × 360 = -180. For the upper-right row the anchor is the parent's corner
// {200, 150}, so the child lands at {195, 145}.
TEST_F(UIRectTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    // A 400 × 300 parent whose pivot is its centre; each row places a child in it.
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect rect;          // the child's rect in its own local units
        Vec2 localPosition; // the child's transform position in the parent's local units
    };
    const Case cases[] = {
        {"centred fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50},
         {0, 0}},
        {"offset from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {30, -20},
         {100, 50},
         {-50, -25, 100, 50},
         {30, -20}},
        {"lower-left anchor and pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {0, 0, 100, 50},
         {-190, -130}},
        {"upper-right anchor, pivot at top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {80, 40},
         {-80, -40, 80, 40},
         {195, 145}},
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {-200, -150, 400, 300},
         {0, 0}},
        {"stretched with a margin of 20",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         {-180, -130, 360, 260},
         {0, 0}},
        {"stretched across, pivot at the left",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0.5f},
         {0, 0},
         {0, 60},
         {0, -30, 400, 60},
         {-200, 0}},
        {"top band, pivot at the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 80},
         {-200, -80, 400, 80},
         {0, 150}},
    };
    // This parent has no parent rectangle of its own, so its size delta is its size.
    auto* parentObject = SceneObject::Create("Parent");
    auto* parent = parentObject->AddComponent<UIRect>();
    parent->SetSizeDelta({400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* o = SceneObject::Create(c.what);
        o->transform.SetParent(&parentObject->transform, false);
        auto* r = o->AddComponent<UIRect>();
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        r->SetAnchoredPosition(c.anchoredPosition);
        EXPECT_TRUE(Near(r->rect(), c.rect));
        EXPECT_TRUE(Near(o->transform.localPosition.XY(), c.localPosition));
    }
}

// The anchored position and the transform are two views of one place, and a write to either must
// show in the other. The lower-left anchor lies at {-200, -150} in the parent, so a transform at
// {-100, -50} reads back as {100, 100}.
TEST_F(UIRectTest, ATransformWriteMovesTheRectangle) {
    auto* parentObject = SceneObject::Create("Parent");
    parentObject->AddComponent<UIRect>()->SetSizeDelta({400, 300});
    UIRect* r = MakeRect(*parentObject, "Child", {0, 0}, {50, 50});
    r->SetAnchors({0, 0}, {0, 0});
    EXPECT_TRUE(Near(r->sceneObject().transform.localPosition.XY(), {-200, -150}));
    // A tween writes the transform directly; the anchored position follows.
    r->sceneObject().transform.localPosition = {-100, -50, 0};
    EXPECT_TRUE(Near(r->anchoredPosition(), {100, 100}));
    r->SetAnchoredPosition({10, 10});
    EXPECT_TRUE(Near(r->sceneObject().transform.localPosition.XY(), {-190, -140}));
}

// The anchored position is the value that is kept and the transform the one that is derived. The
// anchor sits on the parent's right edge, so the child moves from 200 + 20 = 220 to 300 + 20 = 320
// when the parent grows to 600, without a layout call in between.
TEST_F(UIRectTest, AParentResizeKeepsTheAnchoredPosition) {
    auto* parentObject = SceneObject::Create("Parent");
    auto* parent = parentObject->AddComponent<UIRect>();
    parent->SetSizeDelta({400, 300});
    UIRect* r = MakeRect(*parentObject, "Child", {20, 0}, {50, 50});
    r->SetAnchors({1, 0.5f}, {1, 0.5f});
    EXPECT_TRUE(Near(r->sceneObject().transform.localPosition.XY(), {220, 0}));
    parent->SetSizeDelta({600, 300});
    EXPECT_TRUE(Near(r->anchoredPosition(), {20, 0}));
    EXPECT_TRUE(Near(r->sceneObject().transform.localPosition.XY(), {320, 0}));
}

// The new size delta is the wanted size minus what the anchors already span on that axis. Across
// the full 400 width a size of 300 needs -100; over half the 300 height a size of 200 needs 200 -
// 150 = 50. The delta of the other axis stays at the 50 it was made with.
TEST_F(UIRectTest, SetSizeWithCurrentAnchorsChangesOnlyTheSizeDelta) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax;
        RectAxis axis;
        float size;
        Vec2 sizeDelta;
    };
    const Case cases[] = {
        {"fixed anchors, width", {0.5f, 0.5f}, {0.5f, 0.5f}, RectAxis::Horizontal, 120, {120, 50}},
        {"fixed anchors, height", {0.5f, 0.5f}, {0.5f, 0.5f}, RectAxis::Vertical, 70, {50, 70}},
        {"stretched across, width", {0, 0.5f}, {1, 0.5f}, RectAxis::Horizontal, 300, {-100, 50}},
        {"half the parent's height", {0, 0}, {1, 0.5f}, RectAxis::Vertical, 200, {50, 50}},
    };
    auto* parentObject = SceneObject::Create("Parent");
    parentObject->AddComponent<UIRect>()->SetSizeDelta({400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRect* r = MakeRect(*parentObject, c.what, {0, 0}, {50, 50});
        r->SetAnchors(c.anchorMin, c.anchorMax);
        r->SetSizeWithCurrentAnchors(c.axis, c.size);
        EXPECT_TRUE(Near(r->sizeDelta(), c.sizeDelta));
        EXPECT_TRUE(Near(r->anchorMin(), c.anchorMin));
        EXPECT_TRUE(Near(r->anchorMax(), c.anchorMax));
        EXPECT_NEAR(c.axis == RectAxis::Horizontal ? r->rect().width : r->rect().height, c.size, 1e-3f);
    }
}

// The panel's centre is at {400 + 2 × 50, 300 + 2 × 25} = {500, 350} on the screen, and its 100
// units cover 200 px. A screen point becomes local by subtracting that centre and halving: x 620
// gives 60, past the half width of 50.
TEST_F(UIRectTest, ScreenPointsMapIntoLocalPoints) {
    // A 2× canvas on an 800 × 600 screen: canvas units are two pixels.
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(2);
    UIRect* panel = MakeRect(canvas->sceneObject(), "Panel", {50, 25}, {100, 100});
    struct Case {
        const char* what;
        Vec2 screen;
        Vec2 local;
        bool inside;
    };
    const Case cases[] = {
        {"the panel's pivot", {500, 350}, {0, 0}, true},
        {"its lower-left corner", {400, 250}, {-50, -50}, true},
        {"beyond its right edge", {620, 350}, {60, 0}, false},
        {"the screen's origin", {0, 0}, {-250, -175}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 local;
        // The conversion succeeds outside the rectangle as well; only RectangleContainsScreenPoint
        // tells whether the point is inside.
        ASSERT_TRUE(UIRect::ScreenPointToLocalPointInRectangle(*panel, c.screen, local));
        EXPECT_TRUE(Near(local, c.local));
        EXPECT_EQ(UIRect::RectangleContainsScreenPoint(*panel, c.screen), c.inside);
    }
    EXPECT_TRUE(Near(panel->GetScreenRect(), {400, 250, 200, 200}));
    EXPECT_TRUE(Near(panel->worldPosition().XY(), {500, 350}));
    // A zero scale squashes the panel to a line, so no single local point belongs to a screen
    // point and the conversion has to report failure.
    panel->sceneObject().transform.localScale = {0, 1, 1};
    Vec2 local;
    EXPECT_FALSE(UIRect::ScreenPointToLocalPointInRectangle(*panel, {500, 350}, local));
}

// A root canvas takes its size from the display divided by the scale factor: 1280 / 1.6 = 800 and
// 800 / 1.6 = 500. The wider tolerance leaves room for rounding, as 1.6 has no exact float value.
TEST_F(UIRectTest, ARootCanvasCoversTheScreenInCanvasUnits) {
    display().SetResolution({1280, 800});
    Canvas* canvas = MakeCanvas();
    canvas->SetScaleFactor(1.6f);
    UIRect* root = canvas->rect();
    EXPECT_TRUE(Near(root->rect().size(), {800, 500}));
    EXPECT_TRUE(Near(root->GetScreenRect(), {0, 0, 1280, 800}, 1e-2f));
    // A child anchored to the upper-right corner sits there in screen pixels.
    UIRect* corner = MakeRect(canvas->sceneObject(), "Corner", {0, 0}, {10, 10});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    EXPECT_TRUE(Near(corner->worldPosition().XY(), {1280, 800}, 1e-2f));
    // The screen changes: the next layout follows it.
    display().SetResolution({800, 600});
    // No frame runs in this test, so the layout is brought up to date by hand.
    canvas->UpdateLayout();
    EXPECT_TRUE(Near(corner->worldPosition().XY(), {800, 600}, 1e-2f));
}

// The ratio is width over height. The first two modes keep one side of the 100 × 100 start and
// derive the other. The parent modes compare the ratio with the parent's 400 / 300: a ratio of 2
// is wider, so fitting is limited by the width (400 × 200), while enveloping takes the height and
// spills sideways (600 × 300).
TEST_F(UIRectTest, AspectFitterModes) {
    struct Case {
        const char* what;
        AspectMode mode;
        float ratio;
        Vec2 size; // the rect's resulting size in a 400 × 300 parent, starting from 100 × 100
    };
    const Case cases[] = {
        {"width controls height", AspectMode::WidthControlsHeight, 2, {100, 50}},
        {"height controls width", AspectMode::HeightControlsWidth, 2, {200, 100}},
        {"fit a wide shape in the parent", AspectMode::FitInParent, 2, {400, 200}},
        {"fit a tall shape in the parent", AspectMode::FitInParent, 0.5f, {150, 300}},
        {"envelope the parent with a wide shape", AspectMode::EnvelopeParent, 2, {600, 300}},
        {"envelope the parent with a tall shape", AspectMode::EnvelopeParent, 0.5f, {400, 800}},
    };
    Canvas* canvas = MakeCanvas();
    UIRect* parent = MakeRect(canvas->sceneObject(), "Parent", {0, 0}, {400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIRect* r = MakeRect(parent->sceneObject(), c.what, {0, 0}, {100, 100});
        auto* fitter = r->sceneObject().AddComponent<AspectFitter>();
        fitter->SetAspectRatio(c.ratio);
        fitter->SetAspectMode(c.mode);
        canvas->UpdateLayout();
        EXPECT_TRUE(Near(r->rect().size(), c.size));
    }
}

} // namespace
