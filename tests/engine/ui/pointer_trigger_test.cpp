// The pointer trigger: a held control reports its press and its release, once each, and follows
// the interactable state of the button beside it.

#include "engine/ui/pointer_trigger.h"

#include "engine/input/input.h"
#include "engine/ui/ui_button.h"

#include "ui_test_support.h"

namespace Engine::UITest {
namespace {

// Puts an image, a button and a pointer trigger on one object, then feeds raw pointer input and
// checks which events come out. The two listeners append a word each to a shared log, so one
// string comparison checks both the count and the order of events. The log is not cleared within a
// test, so later expectations repeat the earlier words.
class PointerTriggerTest : public UIFixture {
protected:
    PointerTriggerTest() {
        canvas = MakeCanvas();
        UIImage* face = MakeImage(canvas->sceneObject(), "ScrollUp", {0, 0}, {160, 60});
        button = face->sceneObject().AddComponent<UIButton>();
        trigger = face->sceneObject().AddComponent<PointerTrigger>();
        trigger->onPointerDown.AddListener([this] { log += "down "; });
        trigger->onPointerUp.AddListener([this] { log += "up "; });
        Step();
    }

    Canvas* canvas = nullptr;
    UIButton* button = nullptr;
    PointerTrigger* trigger = nullptr;
    std::string log;
};

TEST_F(PointerTriggerTest, AHeldPressIsReportedWhenItStartsAndWhenItEndsAnywhere) {
    Input::FeedPointerDown(0, {400, 300});
    Step(5);
    EXPECT_EQ(log, "down ") << "holding raises nothing more";
    // The move of 300 across and 250 vertically is larger than the 160 by 60 face, so the release
    // lands outside it.
    Input::FeedPointerMove(0, {700, 50});
    Step();
    Input::FeedPointerUp(0, {700, 50});
    Step();
    EXPECT_EQ(log, "down up ") << "the release counts away from the button too";

    Input::FeedPointerDown(1, {400, 300});
    Step();
    Input::FeedPointerDown(2, {410, 300});
    Step();
    Input::FeedPointerUp(2, {410, 300});
    Step();
    EXPECT_EQ(log, "down up down ") << "a second finger neither presses again nor releases the first";
    Input::FeedPointerUp(1, {400, 300});
    Step();
    EXPECT_EQ(log, "down up down up ");
}

TEST_F(PointerTriggerTest, ANonInteractableButtonRaisesNothing) {
    button->SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(log, "");
    // The same tap now logs both words, so the earlier silence came from the flag, not from a
    // missed hit.
    button->SetInteractable(true);
    Tap({400, 300});
    EXPECT_EQ(log, "down up ");
}

} // namespace
} // namespace Engine::UITest
