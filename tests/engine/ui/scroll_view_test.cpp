/*
 * Drives a ScrollView with simulated pointer input and checks where its content comes to rest. The
 * fixture builds one horizontal view whose content can travel from x 0 to x -800. The tests then
 * write a normalised position or feed a drag, step the runtime, and read back the anchored
 * position or the velocity. Frames advance only through Step, at a fixed 1/60 s, so speeds and
 * distances can be worked out by hand.
 */
#include "ui_test_support.h"

#include "engine/ui/scroll_view.h"

using namespace Engine;
using namespace Engine::UITest;

namespace {

// On the 800 × 600 test screen the view covers x 200 to 600 and y 200 to 400, so the drags that
// start at {400, 300} begin at its centre.
class ScrollViewTest : public UIFixture {
public:
    ScrollViewTest() {
        canvas = MakeCanvas();
        // A 400 × 200 view at the screen's centre over a 1200-wide strip whose left edge starts
        // at the view's left edge.
        UIImage* frame = MakeImage(canvas->sceneObject(), "Scroll", {0, 0}, {400, 200});
        view = frame->sceneObject().AddComponent<ScrollView>();
        UIRect* viewport = MakeRect(frame->sceneObject(), "Viewport", {0, 0}, {0, 0});
        // With stretched anchors and a zero size delta the viewport is exactly as large as the
        // frame, 400 × 200.
        viewport->SetAnchors({0, 0}, {1, 1});
        content = MakeRect(viewport->sceneObject(), "Content", {0, 0}, {1200, 200});
        // Anchor and pivot both sit at the middle of the left edge, so the anchored x is the
        // offset between the two left edges: 0 shows the strip's start and 400 - 1200 = -800 its
        // end.
        content->SetAnchors({0, 0.5f}, {0, 0.5f});
        content->SetPivot({0, 0.5f});
        content->SetAnchoredPosition({0, 0});
        view->SetViewport(viewport);
        view->SetContent(content);
        view->SetVertical(false);
        Step();
    }

    // The press gets a frame of its own, then the moves split the way evenly, one per frame. The
    // last move already reaches the end point, so the release adds no travel.
    void Drag(Vec2 from, Vec2 by, int frames) {
        Input::FeedPointerDown(0, from);
        Step();
        for (int i = 1; i <= frames; ++i) {
            Input::FeedPointerMove(0, from + by * (static_cast<float>(i) / frames));
            Step();
        }
        Input::FeedPointerUp(0, from + by);
        Step();
    }

    Canvas* canvas = nullptr;
    ScrollView* view = nullptr;
    UIRect* content = nullptr;
};

// The position is a fraction of the 800 hidden units, with the sign turned: 0.25 gives -0.25 × 800
// = -200.
TEST_F(ScrollViewTest, NormalisedPositionsReadAndWrite) {
    struct Case {
        float set;
        float contentX; // the content's anchored x afterwards
    };
    const Case cases[] = {{0, 0}, {0.5f, -400}, {1, -800}, {0.25f, -200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        view->SetHorizontalNormalizedPosition(c.set);
        EXPECT_NEAR(content->anchoredPosition().x, c.contentX, 1e-3f);
        EXPECT_NEAR(view->horizontalNormalizedPosition(), c.set, 1e-5f);
    }
    EXPECT_NEAR(view->contentBounds().width, 1200, 1e-3f);
    EXPECT_NEAR(view->viewBounds().width, 400, 1e-3f);
}

TEST_F(ScrollViewTest, ADragMovesTheContentAlongItsAxisOnly) {
    // Without inertia the content must stay at -400 - 100 = -500 through the 30 idle frames; the
    // 40 px of vertical travel are dropped because the vertical axis is off.
    view->SetInertia(false);
    view->SetHorizontalNormalizedPosition(0.5f);
    Drag({400, 300}, {-100, 40}, 5);
    EXPECT_NEAR(content->anchoredPosition().x, -500, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
    Step(30);
    EXPECT_NEAR(content->anchoredPosition().x, -500, 1e-3f);
}

TEST_F(ScrollViewTest, InertiaCoastsAndSlowsOnTheSimulatedClock) {
    view->SetHorizontalNormalizedPosition(0.5f);
    Drag({400, 300}, {-60, 0}, 6); // 10 px a frame: 600 units a second
    const float released = content->anchoredPosition().x;
    const float v0 = std::abs(view->velocity().x);
    EXPECT_GT(v0, 200);
    Step(30); // half a second of coasting
    const float v1 = std::abs(view->velocity().x);
    EXPECT_LT(content->anchoredPosition().x, released);
    // Half a second at a deceleration rate of 0.135 per second leaves about 37 %.
    EXPECT_NEAR(v1 / v0, std::sqrt(0.135f), 0.05f);
    // Decay alone would leave a tiny speed after ten seconds, so the exact 0 below needs the view
    // to cut a slow coast off.
    Step(600);
    EXPECT_EQ(view->velocity().x, 0);
    const float rest = content->anchoredPosition().x;
    Step(10);
    EXPECT_EQ(content->anchoredPosition().x, rest);
    EXPECT_GE(rest, -800 - 1e-3f);
}

TEST_F(ScrollViewTest, PastTheEdgeElasticReturnsAndClampedStops) {
    struct Case {
        const char* what;
        MovementType type;
        float whileHeld; // content x while still dragged 100 px past the left end
        float after;     // content x a second after the release
    };
    const Case cases[] = {
        {"elastic stretches and comes back", MovementType::Elastic, 0, 0},
        {"clamped stops at the edge", MovementType::Clamped, 0, 0},
        {"unrestricted goes past", MovementType::Unrestricted, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->SetMovementType(c.type);
        // With inertia off, the elastic pull is the only thing that may move the content after the
        // release.
        view->SetInertia(false);
        view->SetHorizontalNormalizedPosition(0);
        Input::FeedPointerDown(0, {400, 300});
        Step();
        Input::FeedPointerMove(0, {500, 300});
        Step();
        const float held = content->anchoredPosition().x;
        // The stretch is checked only as a range, less than the pointer's 100 px, so whileHeld is
        // not read for this row.
        if (c.type == MovementType::Elastic) {
            EXPECT_GT(held, 0);
            EXPECT_LT(held, 100);
        } else {
            EXPECT_NEAR(held, c.whileHeld, 1e-3f);
        }
        Input::FeedPointerUp(0, {500, 300});
        Step(60);
        EXPECT_NEAR(content->anchoredPosition().x, c.after, 0.5f);
        content->SetAnchoredPosition({0, 0});
    }
}

TEST_F(ScrollViewTest, TheViewportClipsHitsOnTheContent) {
    // An item of the strip that lies right of the view is not hit where the view does not show it.
    UIImage* item = MakeImage(content->sceneObject(), "Item", {0, 0}, {100, 100});
    item->uiRect()->SetAnchors({0, 0.5f}, {0, 0.5f});
    item->uiRect()->SetAnchoredPosition({650, 0}); // 50 px past the view's right edge at 600
    Step();
    PointerEvent ev;
    std::vector<RaycastResult> hits;
    ev.position = {850, 300};
    eventSystem->RaycastAll(ev, hits);
    EXPECT_TRUE(hits.empty());
    // The strip starts at screen x 200, which puts the item's centre at 850; scrolling by 400
    // brings it to 450, inside the view. The frame's image covers that point too, so the item has
    // to come first in the hits.
    view->SetHorizontalNormalizedPosition(0.5f);
    ev.position = {450, 300};
    eventSystem->RaycastAll(ev, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].sceneObject.Get(), &item->sceneObject());
}

} // namespace
