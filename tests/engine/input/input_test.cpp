/*
 * Feeds pointer, key and wheel events as a host would, runs a frame, and checks what the game then
 * reads. Fed events wait in order until the frame takes them in. If one would give a finger or key
 * a second change in the same frame, it and those behind it wait for the next, so that short
 * presses are still seen. Input is static state shared by the tests, so it must be installed on a
 * runtime before use and reset afterwards.
 */
#include "engine/input/input.h"

#include "tests/engine/core/probe.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Ties the shared Input state to this test's runtime and clears it again, so that one test's
// presses do not show in the next.
class InputTest : public Testing::RuntimeTest {
public:
    InputTest() { Input::Install(*runtime); }
    // Runs before the base class is torn down, so the runtime still exists while Input is reset.
    ~InputTest() override { Input::Reset(); }
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesWithPerFrameDeltas) {
    struct Frame {
        const char* feed; // what is fed before the frame
        TouchPhase phase;
        Vec2 position;
        // Measured from the position read in the previous frame, not from the last event fed.
        Vec2 delta;
    };
    // Each row: what the host fed before a frame, and what finger 3 reads in that frame.
    const Frame frames[] = {
        {"down (10, 20)", TouchPhase::Began, {10, 20}, {0, 0}},
        {"nothing", TouchPhase::Stationary, {10, 20}, {0, 0}},
        {"move (15, 26)", TouchPhase::Moved, {15, 26}, {5, 6}},
        {"two moves (16, 26), (20, 30)", TouchPhase::Moved, {20, 30}, {5, 4}},
        {"move to where it is", TouchPhase::Stationary, {20, 30}, {0, 0}},
        {"up (22, 31)", TouchPhase::Ended, {22, 31}, {2, 1}},
    };
    // The switch index is the row number in the table, so adding or moving a row means renumbering
    // the cases. Row 1 has no case because it feeds nothing.
    for (size_t i = 0; i < std::size(frames); ++i) {
        switch (i) {
        case 0:
            Input::FeedPointerDown(3, {10, 20});
            break;
        case 2:
            Input::FeedPointerMove(3, {15, 26});
            break;
        case 3:
            // Moves within a frame merge into one: from (15, 26) to (20, 30) gives (5, 4), not the
            // (4, 4) of the last move alone.
            Input::FeedPointerMove(3, {16, 26});
            Input::FeedPointerMove(3, {20, 30});
            break;
        case 4:
            // A move that changes nothing reads as Stationary, so the phase follows the position
            // and not the arrival of an event.
            Input::FeedPointerMove(3, {20, 30});
            break;
        case 5:
            // The release carries a position too, and the touch moves there: (22, 31) less (20,
            // 30) is (2, 1).
            Input::FeedPointerUp(3, {22, 31});
            break;
        }
        Step();
        SCOPED_TRACE(frames[i].feed);
        // The count is asserted because GetTouch(0) is out of range when there are no touches.
        ASSERT_EQ(Input::touchCount(), 1);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, frames[i].phase);
        EXPECT_EQ(t.position, frames[i].position);
        EXPECT_EQ(t.deltaPosition, frames[i].delta);
    }
    Step();
    EXPECT_EQ(Input::touchCount(), 0) << "an ended touch is gone the frame after";
}

TEST_F(InputTest, ATapWithinOneFrameStillShowsBeganThenEnded) {
    Input::FeedPointerDown(0, {5, 5});
    // A touch has one phase per frame, so the release is held back a frame; applying both at once
    // would hide Began from the game.
    Input::FeedPointerUp(0, {5, 5});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // Finger 0 also works the left mouse button, which is spread over two frames in the same way.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Here the release goes first and the new press waits. The Ended touch therefore stays at (1, 1)
// and does not jump to (50, 50).
TEST_F(InputTest, AFingerLiftedAndPressedAgainInOneFrameIsTwoTouches) {
    Input::FeedPointerDown(1, {0, 0});
    Step();
    Input::FeedPointerUp(1, {1, 1});
    Input::FeedPointerDown(1, {50, 50});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{1, 1}));
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{50, 50}));
}

// Finger ids play no part in the order: 4 went down before 2, and 0 came last.
TEST_F(InputTest, TouchesKeepTheOrderTheirFingersWentDown) {
    Input::FeedPointerDown(4, {1, 1});
    Input::FeedPointerDown(2, {2, 2});
    Step();
    Input::FeedPointerDown(0, {3, 3});
    // This touches a different finger from the press before it, so both take effect in the same
    // frame. The ended touch keeps index 0 until the next frame, and only then do the others move
    // up.
    Input::FeedPointerUp(4, {1, 1});
    Step();
    ASSERT_EQ(Input::touchCount(), 3);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(2).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(2).phase, TouchPhase::Began);
    ASSERT_TRUE(Input::FindTouch(2));
    EXPECT_EQ(Input::FindTouch(2)->position, (Vec2{2, 2}));
    // FindTouch looks up a finger id, not an index, and gives nothing for a finger that is not
    // down.
    EXPECT_FALSE(Input::FindTouch(7));
    Step();
    EXPECT_EQ(Input::touchCount(), 2);
}

// Without an earlier press there is no touch to update, and neither event may create one.
TEST_F(InputTest, AMoveOfAFingerThatIsNotDownIsIgnored) {
    Input::FeedPointerMove(5, {9, 9});
    Input::FeedPointerUp(5, {9, 9});
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, CancelingTouchesEndsEveryTouchAsCanceled) {
    Input::FeedPointerDown(0, {1, 1});
    Input::FeedPointerDown(1, {2, 2});
    // The touches have to be under way first, so that the cancel has something to end.
    Step();
    Input::FeedCancelTouches();
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    // Canceling finger 0 also lets go of the left button it was holding.
    EXPECT_FALSE(Input::GetMouseButton(0));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AnIndexOutOfRangeLogsAndGivesADefaultTouch) {
    Input::FeedPointerDown(2, {7, 7});
    Step();
    // One touch is down, so 0 is the only valid index. The default touch has finger id 0, which is
    // also a real finger's id, so the id alone does not tell a caller that the lookup failed.
    Touch t = Input::GetTouch(1);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, (Vec2{}));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "GetTouch"), 1);
    Input::GetTouch(-1);
    // The log count adds up over the test: each bad call logs one error, and a negative index is
    // treated like one past the end.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "GetTouch"), 2);
}

TEST_F(InputTest, AKeyIsDownForExactlyOneFrame) {
    struct Frame {
        const char* feed;
        // held lasts from press to release, while down and up mark only the frame of the change.
        bool held, down, up;
    };
    const Frame frames[] = {
        {"key down", true, true, false},
        {"nothing", true, false, false},
        {"a repeated down while held", true, false, false},
        {"key up", false, false, true},
        {"nothing", false, false, false},
        {"down and up in one frame: the down", true, true, false},
        {"...and the up waits a frame", false, false, true},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        // Row 2 presses a key that is already held, as keyboard repeat does; it must not count as
        // a new press.
        if (i == 0 || i == 2)
            Input::FeedKey(KeyCode::Space, true);
        if (i == 3)
            Input::FeedKey(KeyCode::Space, false);
        if (i == 5) {
            Input::FeedKey(KeyCode::Space, true);
            // The release waits a frame, as with a quick tap, so row 6 feeds nothing and still
            // reads the up.
            Input::FeedKey(KeyCode::Space, false);
        }
        Step();
        SCOPED_TRACE(frames[i].feed);
        EXPECT_EQ(Input::GetKey(KeyCode::Space), frames[i].held);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), frames[i].down);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), frames[i].up);
        EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    }
}

// A's release cannot share a frame with its press, and B is queued behind it. Letting B overtake
// would show it as pressed while A was still held. In the second frame both apply, since they are
// different keys.
TEST_F(InputTest, EventsAfterOneThatWaitsKeepTheirOrder) {
    Input::FeedKey(KeyCode::A, true);
    Input::FeedKey(KeyCode::A, false);
    Input::FeedKey(KeyCode::B, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B)) << "B was pressed after A went up, so after it";
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
}

TEST_F(InputTest, TheBackKeyLeavesTheAppOrArrivesAsEscape) {
    struct Case {
        bool leaves;
        bool quits;
        bool escapeDown;
    };
    const Case cases[] = {{true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaves ? "back leaves the app" : "back reaches the app");
        // Each case gets its own runtime, so a quit requested in the first cannot be mistaken for
        // one in the second.
        Runtime fresh;
        Runtime::SetCurrent(&fresh);
        Input::Install(fresh);
        Input::SetBackButtonLeavesApp(c.leaves);
        // One call stands for a whole press: when the app keeps the key, Escape goes down in the
        // first frame and up in the second with nothing more fed.
        Input::FeedBackKey();
        fresh.Frame(1.0 / 60);
        EXPECT_EQ(fresh.quitRequested(), c.quits);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), c.escapeDown);
        fresh.Frame(1.0 / 60);
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), c.escapeDown);
        EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
        // The local runtime is destroyed at the end of the pass, so the current one must be
        // switched back before that.
        Runtime::SetCurrent(runtime.get());
    }
}

TEST_F(InputTest, TheBackKeyLeavesTheAppUntilASceneSaysOtherwise) {
    EXPECT_TRUE(Input::backButtonLeavesApp());
    Input::SetBackButtonLeavesApp(false);
    EXPECT_FALSE(Input::backButtonLeavesApp());
    // The choice is part of the state that Reset clears, so it does not outlast the game that made
    // it.
    Input::Reset();
    EXPECT_TRUE(Input::backButtonLeavesApp());
}

TEST_F(InputTest, TheMouseIsTouchZeroWithTheLeftButtonAndOnlyAMouseWithTheOthers) {
    // Moving the mouse with no button down changes its position but makes no touch.
    Input::FeedMouseMove({5, 5});
    Step();
    EXPECT_EQ(Input::mousePosition(), (Vec2{5, 5}));
    EXPECT_EQ(Input::touchCount(), 0);

    Input::FeedPointerDown(0, {10, 10}, Input::kRightButton);
    Step();
    EXPECT_EQ(Input::touchCount(), 0) << "a right press starts no touch";
    EXPECT_TRUE(Input::GetMouseButtonDown(Input::kRightButton));
    EXPECT_TRUE(Input::GetMouseButton(Input::kRightButton));
    EXPECT_FALSE(Input::GetMouseButton(Input::kLeftButton));
    // The press itself moved the mouse, from (5, 5) to (10, 10).
    EXPECT_EQ(Input::mouseDelta(), (Vec2{5, 5}));

    Input::FeedMouseMove({30, 10});
    Step();
    EXPECT_EQ(Input::mouseDelta(), (Vec2{20, 0}));
    EXPECT_FALSE(Input::GetMouseButtonDown(Input::kRightButton));
    // These are different buttons, so the release and the press fit in one frame, unlike two
    // changes of the same button.
    Input::FeedPointerUp(0, {30, 10}, Input::kRightButton);
    Input::FeedPointerDown(0, {30, 10}, Input::kLeftButton);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(Input::kRightButton));
    EXPECT_TRUE(Input::GetMouseButtonDown(Input::kLeftButton));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);

    Input::FeedPointerMove(0, {40, 12});
    Step();
    EXPECT_EQ(Input::mousePosition(), (Vec2{40, 12})) << "touch 0 carries the mouse";
    Input::FeedPointerMove(1, {99, 99});
    Step();
    EXPECT_EQ(Input::mousePosition(), (Vec2{40, 12})) << "other fingers do not";
    // Button numbers that do not exist read as not pressed, below zero as well as above the range.
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
}

// The scroll value is the sum for one frame, 1 + 2 = 3, and a frame with no wheel event reads 0
// rather than the last value.
TEST_F(InputTest, WheelNotchesAddUpWithinAFrameAndResetAfterIt) {
    Input::FeedWheel(1);
    Input::FeedWheel(2);
    Step();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 3);
    Step();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 0);
    Input::FeedWheel(-0.5f);
    Step();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), -0.5f);
}

TEST_F(InputTest, InstallingForgetsWhatAnEarlierRuntimeLeft) {
    Input::FeedPointerDown(0, {1, 1});
    Input::FeedKey(KeyCode::A, true);
    // The frame turns the events into held state, so the test covers more than clearing the queue.
    Step();
    Runtime fresh;
    Runtime::SetCurrent(&fresh);
    Input::Install(fresh);
    fresh.Frame(1.0 / 60);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    // Done while the local runtime still exists, so the current pointer is never left on a
    // destroyed one.
    Runtime::SetCurrent(runtime.get());
}

// Needs no runtime or Input state, so it does without the fixture.
TEST(KeyNamesTest, NamesReadBackIgnoringCase) {
    struct Case {
        const char* name;
        // Empty when the name matches no key, which includes "None" and the empty string.
        std::optional<KeyCode> key;
    };
    const Case cases[] = {
        {"Escape", KeyCode::Escape}, {"escape", KeyCode::Escape}, {"SPACE", KeyCode::Space},
        {"a", KeyCode::A},           {"Z", KeyCode::Z},           {"0", KeyCode::Alpha0},
        {"9", KeyCode::Alpha9},      {"Alpha5", KeyCode::Alpha5}, {"Left", KeyCode::Left},
        {"None", std::nullopt},      {"", std::nullopt},          {"F13", std::nullopt},
        {"10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyFromName(c.name), c.key);
        if (c.key) {
            // Compares keys and not spellings, because several names can lead to one key: "escape"
            // and "Escape" do.
            EXPECT_EQ(KeyFromName(KeyName(*c.key)), c.key) << "a key's own name reads back";
        }
    }
}

} // namespace
