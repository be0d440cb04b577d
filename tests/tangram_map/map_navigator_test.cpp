// The robot marker: placing it on a level, the steps of a walk on the simulated clock, the angle
// between two orientations, a hidden map in the middle of a walk, and bad indices and speeds.

#include "tests/tangram_map/map_fixture.h"

#include "engine/core/log.h"
#include "tangram/float_extensions.h"
#include "tangram/map/map_navigator.h"
#include "tweens/tween_line_segment.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

#include <cmath>

using namespace TangramMapTesting;
using Engine::Vec2;
using Engine::Vec3;

namespace {

class NavigatorTest : public MapTest {
public:
    /// Steps frames until `seconds` of game time have passed since the walk began.
    void StepTo(double seconds) {
        while (runtime->gameTime() - begin < seconds - 1e-9)
            Step();
    }
    void BeginClock() { begin = runtime->gameTime(); }

    double begin = 0;
};

void ExpectAt(Vec2 actual, Vec2 expected, const char* when) {
    EXPECT_NEAR(actual.x, expected.x, 0.5f) << when;
    EXPECT_NEAR(actual.y, expected.y, 0.5f) << when;
}

float Wrapped(float angle) {
    return Orvale::Utilities::ShortestAngleDelta(0, angle);
}

TEST(MapNavigatorAngle, GetAngleIsTheShortTurnBetweenTwoHeadings) {
    struct Case {
        Vec3 from, to;
        float angle;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0},       // the same heading needs no turn
        {{0, 0, 0}, {0, 0, 90}, 90},     // a quarter turn
        {{0, 0, 350}, {0, 0, 10}, 20},   // across 0 the short way
        {{0, 0, 0}, {0, 0, 180}, 180},   // half a turn either way
        {{0, 0, -90}, {0, 0, 270}, 0},   // two names of one heading
        {{0, 0, 30}, {0, 0, -150}, 180}, // opposite headings
        {{0, 0, 720}, {0, 0, 45}, 45},   // whole turns drop out
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MapNavigator::GetAngle(c.from, c.to), c.angle, 0.05f) << c.from.z << " → " << c.to.z;
    for (float a = -360; a <= 360; a += 17)
        for (float b = -360; b <= 360; b += 23)
            EXPECT_NEAR(MapNavigator::GetAngle({0, 0, a}, {0, 0, b}),
                        std::abs(Orvale::Utilities::ShortestAngleDelta(a, b)), 0.05f)
                << a << " → " << b;
}

TEST_F(NavigatorTest, TeleportPlacesTheRobotAndDrawsThePathUpToTheLevel) {
    MakeMap(5);
    Step();
    turn->transform().SetLocalEulerAngles({0, 0, 30});
    robot->TeleportToLevel(2);
    ExpectAt(RobotAt(), Station(2), "on station 2");
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Drawn(i), i <= 2 ? 1.0f : 0.0f, 0.001f) << "path piece " << i;
    EXPECT_NEAR(Heading(), 30, 0.01f) << "the heading is kept";

    robot->TeleportToLevel(0);
    ExpectAt(RobotAt(), Station(0), "back on station 0");
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(Drawn(i), 0, 0.001f) << "path piece " << i << " is emptied again";
}

TEST_F(NavigatorTest, TeleportUsesTheParentsFrame) {
    MakeMap(3);
    // A robot under a moved parent still lands on the station's world position.
    Engine::SceneObject* holder = Engine::SceneObject::Create("Holder");
    holder->transform.localPosition = {50, -20, 0};
    robot->transform().SetParent(&holder->transform, false);
    robot->TeleportToLevel(1);
    const Vec3 world = robot->transform().position();
    EXPECT_NEAR(world.x, Station(1).x, 0.01f);
    EXPECT_NEAR(world.y, Station(1).y, 0.01f);
    EXPECT_NEAR(RobotAt().x, Station(1).x - 50, 0.01f);
}

TEST_F(NavigatorTest, NavigateSegmentTurnsWalksDrawsAndTurnsUpright) {
    MakeMap(5);
    Step();
    BeginClock();
    robot->NavigateSegment(2, 3);

    // At once: the state of TeleportToLevel(2), and the first turn (to face down, a quarter turn at
    // 360°/s) under way.
    ExpectAt(RobotAt(), Station(2), "start");
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Drawn(i), i <= 2 ? 1.0f : 0.0f, 0.001f) << "path piece " << i << " at the start";
    EXPECT_NEAR(Wrapped(turn->to.z), -90, 0.01f);
    EXPECT_NEAR(turn->duration, 0.25f, 0.001f);

    StepTo(0.2);
    ExpectAt(RobotAt(), Station(2), "still turning");
    EXPECT_LT(Heading(), -50);
    EXPECT_GT(Heading(), -90);

    // Turned; the walk to the start of the path piece takes the position tween's half second and the
    // next step waits a full second.
    StepTo(0.5);
    EXPECT_NEAR(Heading(), -90, 0.5f);
    EXPECT_LT(RobotAt().y, Station(2).y - 5) << "walking down to the path";
    EXPECT_NEAR(Drawn(3), 0, 0.001f) << "the piece waits for the robot";
    StepTo(1.2);
    ExpectAt(RobotAt(), PathEnd(2), "at the start of piece 3");

    // Second turn: from −90° to face the end of piece 3, 116.57° at 360°/s.
    StepTo(1.3);
    const float alongPath = std::atan2(PathEnd(3).y - PathEnd(2).y, PathEnd(3).x - PathEnd(2).x) * 57.29578f;
    EXPECT_NEAR(Wrapped(turn->to.z), alongPath, 0.01f);
    EXPECT_NEAR(turn->duration, (alongPath + 90) / 360, 0.001f);
    EXPECT_NEAR(Drawn(3), 0, 0.001f);

    // Along the piece, which draws itself as the robot walks (both take half a second).
    const double walkAlong = 1.25 + (alongPath + 90) / 360;
    StepTo(walkAlong + 0.25);
    EXPECT_GT(Drawn(3), 0.3f);
    EXPECT_LT(Drawn(3), 0.7f);
    EXPECT_NEAR(Heading(), alongPath, 0.5f);
    EXPECT_GT(RobotAt().x, PathEnd(2).x + 50);
    EXPECT_LT(RobotAt().x, PathEnd(3).x - 50);
    StepTo(walkAlong + 0.6);
    EXPECT_NEAR(Drawn(3), 1, 0.001f);
    ExpectAt(RobotAt(), PathEnd(3), "at the end of piece 3");

    // Onto the station (facing up), then upright again.
    const double onto = walkAlong + 1 + (90 - alongPath) / 360;
    StepTo(onto + 0.6);
    ExpectAt(RobotAt(), Station(3), "on station 3");
    EXPECT_NEAR(Heading(), 90, 0.5f);
    StepTo(onto + 1 + 0.25 + 0.05);
    EXPECT_NEAR(Heading(), 0, 0.5f);
    ExpectAt(RobotAt(), Station(3), "standing on station 3");
    EXPECT_NEAR(Drawn(4), 0, 0.001f) << "the next piece stays empty";
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Warning, "[MapNavigator]"), 0);
}

TEST_F(NavigatorTest, EveryTurnGoesTheShortWayRound) {
    MakeMap(3);
    Step();
    // Facing −10° (read back as 350°), the first turn goes on to −90°: every turn of the walk moves
    // at the turning speed the short way, never through 0 the long way round.
    robot->transform().SetLocalEulerAngles({0, 0, -10});
    robot->NavigateSegment(0, 1);
    float previous = Heading(), fastest = 0;
    for (int i = 0; i < Frames(5); ++i) {
        Step();
        fastest = std::max(fastest, std::abs(Orvale::Utilities::ShortestAngleDelta(previous, Heading())));
        previous = Heading();
    }
    // A turn's first frame may carry two tween steps (the one at its start and the frame's own);
    // a spin the long way would cover far more, e.g. 350° in under two frames for the last turn.
    EXPECT_LE(fastest, 2 * 360.0f / 60 + 0.01f) << "degrees turned in one frame";
    EXPECT_NEAR(Heading(), 0, 0.5f);
    ExpectAt(RobotAt(), Station(1), "on station 1");
}

TEST_F(NavigatorTest, AWalkAlongTheCurrentHeadingStartsOnTheNextFrame) {
    MakeMap(4);
    Step();
    robot->transform().SetLocalEulerAngles({0, 0, -90}); // already facing the path's start
    robot->NavigateSegment(2, 3);
    EXPECT_FLOAT_EQ(turn->duration, 0);
    EXPECT_FALSE(walk->enabled()) << "the walk waits for the next frame";
    Step();
    EXPECT_TRUE(walk->enabled());
    EXPECT_NEAR(walk->to.y, PathEnd(2).y, 0.01f);
}

TEST_F(NavigatorTest, WithoutATurningSpeedTurnsAreInstantAndTheWalkEnds) {
    MakeMap(3, 0);
    Step();
    robot->NavigateSegment(0, 1);
    EXPECT_GT(Engine::Log::CountContaining(Engine::LogLevel::Warning, "degreesPerSecond"), 0);
    StepTo(3.8);
    ExpectAt(RobotAt(), Station(1), "the walk ended");
    EXPECT_NEAR(Heading(), 0, 0.01f);
    EXPECT_FALSE(std::isnan(robot->transform().localRotation.w));
    EXPECT_NEAR(Drawn(1), 1, 0.001f);
}

TEST_F(NavigatorTest, HidingTheMapMidWalkAbandonsItAtTheStartPosition) {
    MakeMap(4, 360, {-100, -100});
    Step();
    robot->NavigateSegment(1, 2);
    StepTo(1.8); // walking along piece 2
    ASSERT_GT(Drawn(2), 0.05f);
    mapRoot->SetActive(false);
    ExpectAt(RobotAt(), {-100, -100}, "back at the start position");
    Step(Frames(3));
    mapRoot->SetActive(true);
    Step(Frames(4));
    ExpectAt(RobotAt(), {-100, -100}, "no walk goes on after showing the map again");
    const float drawn = Drawn(2);
    Step(Frames(1));
    EXPECT_FLOAT_EQ(Drawn(2), drawn) << "the half-drawn piece does not go on drawing";

    robot->TeleportToLevel(2);
    Step(Frames(1));
    ExpectAt(RobotAt(), Station(2), "placed afresh");
    EXPECT_NEAR(Drawn(2), 1, 0.001f);
}

TEST_F(NavigatorTest, TestWalksOneLevelFurtherEachCallAndStopsAtTheLast) {
    MakeMap(3);
    Step();
    for (int expected = 1; expected <= 2; ++expected) {
        robot->Test();
        Step(Frames(5));
        ExpectAt(RobotAt(), Station(expected), "after a test walk");
        EXPECT_EQ(robot->test, expected);
    }
    robot->Test();
    Step(Frames(5));
    ExpectAt(RobotAt(), Station(2), "no walk past the last level");
    EXPECT_EQ(robot->test, 2);
}

TEST_F(NavigatorTest, IndicesWithoutStationsOrPathPiecesAreLoggedAndSkipped) {
    MakeMap(3);
    Step();
    robot->TeleportToLevel(1);
    struct Case {
        const char* what;
        void (*call)(MapNavigator&);
    } cases[] = {
        {"teleport past the end", [](MapNavigator& r) { r.TeleportToLevel(3); }},
        {"teleport below 0", [](MapNavigator& r) { r.TeleportToLevel(-1); }},
        {"walk past the end", [](MapNavigator& r) { r.NavigateToLevel(7); }},
        {"segment past the end", [](MapNavigator& r) { r.NavigateSegment(5, 6); }},
    };
    for (const Case& c : cases) {
        Engine::Log::ClearCapture();
        c.call(*robot);
        Step(Frames(5));
        EXPECT_GT(Engine::Log::CountContaining(Engine::LogLevel::Error, "[MapNavigator]"), 0) << c.what;
        ExpectAt(RobotAt(), Station(1), c.what);
    }
    // A walk whose path piece is gone is refused the same way.
    robot->lineTweens.resize(2);
    Engine::Log::ClearCapture();
    robot->NavigateToLevel(2);
    Step(Frames(5));
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "no path tween"), 1);
    ExpectAt(RobotAt(), Station(1), "a walk without its path tween stays put");
}

TEST_F(NavigatorTest, PointListsGathersEveryLinesPointListsOnce) {
    MakeMap(3);
    const auto& lists = robot->PointLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[1].size(), 1u);
    EXPECT_EQ(&robot->PointLists(), &lists) << "later reads return the same list";
}

} // namespace
