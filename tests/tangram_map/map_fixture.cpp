/*
 * Builds a level map in code and reads back how far a walk on it has come. The constructor puts
 * settings and input in place, then MakeMap creates the robot, stations and path pieces and hands
 * them to the navigator in lists that share one index. Drawn, RobotAt and Heading read those
 * objects, so MakeMap has to run before them.
 */
#include "tests/tangram_map/map_fixture.h"

#include "drawing/line/line_wrapper.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_polyline.h"
#include "tangram/float_extensions.h"
#include "tangram/map/map_navigator.h"
#include "tweens/tween_line_segment.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

#include <string>

namespace TangramMapTesting {

// SetCurrent gets a plain pointer, so the settings member must keep the store alive for as long as
// it is current.
MapTest::MapTest() {
    settings = Engine::SettingsStore::OpenInMemory();
    Engine::SettingsStore::SetCurrent(settings.get());
    Engine::Input::Install(*runtime);
}

// The runtime is torn down while input and settings are still installed. The current store is
// cleared here because the member that owns it is destroyed only after this body.
MapTest::~MapTest() {
    runtime.reset();
    Engine::Input::Reset();
    Engine::SettingsStore::SetCurrent(nullptr);
}

MapNavigator* MapTest::MakeMap(int levels, float degreesPerSecond, Engine::Vec2 robotAt) {
    mapRoot = Engine::SceneObject::Create("Map");
    Engine::SceneObject* robotObject = Engine::SceneObject::Create("Robot");
    robotObject->transform.SetParent(&mapRoot->transform, false);
    robotObject->transform.localPosition = {robotAt.x, robotAt.y, 0};

    walk = robotObject->AddComponent<Tweens::TweenPosition>();
    walk->duration = 0.5f;
    walk->ignoreTimeScale = false;
    walk->SetEnabled(false);
    // No duration is set here because the navigator works it out for each turn: 90° at 360° per
    // second takes 0.25 s.
    turn = robotObject->AddComponent<Tweens::TweenRotation>();
    turn->ignoreTimeScale = false;
    turn->SetEnabled(false);
    robot = robotObject->AddComponent<MapNavigator>();
    robot->degreesPerSecond = degreesPerSecond;
    robot->tweenPosition = walk;
    robot->tweenRotation = turn;

    pieces.clear();
    for (int i = 0; i < levels; ++i) {
        Engine::SceneObject* station = Engine::SceneObject::Create("Station " + std::to_string(i));
        station->transform.SetParent(&mapRoot->transform, false);
        station->transform.localPosition = {Station(i).x, Station(i).y, 0};
        robot->levels.emplace_back(station);

        Engine::SceneObject* lineObject = Engine::SceneObject::Create("Path " + std::to_string(i));
        lineObject->transform.SetParent(&mapRoot->transform, false);
        auto* line = lineObject->AddComponent<Engine::UIPolyline>();
        // Piece 0 starts and ends at the same point and so has no length. Piece 1 runs from (0,
        // -40) to (200, 60).
        const Engine::Vec2 from = i == 0 ? PathEnd(0) : PathEnd(i - 1);
        // Both points start at the same place, so nothing of the piece shows until its tween moves
        // one.
        line->points.push_back(Engine::UIPointList{.positions = {from, from}});
        auto* wrapper = lineObject->AddComponent<LineWrapper>();
        wrapper->line = line;
        auto* segment = lineObject->AddComponent<Tweens::TweenLineSegment>();
        segment->from = from;
        segment->to = PathEnd(i);
        segment->duration = 0.5f;
        segment->ignoreTimeScale = false;
        segment->SetEnabled(false);
        robot->lines.emplace_back(line);
        robot->lineTweens.emplace_back(segment);
        pieces.push_back(segment);
    }
    // The robot sits last so that it draws above the path.
    robotObject->transform.SetAsLastSibling();
    return robot;
}

// For piece 1, with a span of (200, 100), a moving point at (100, 10) is half the length from the
// start and gives 0.5. An index without a piece throws from at().
float MapTest::Drawn(int i) const {
    Tweens::TweenLineSegment* segment = pieces.at(i);
    const Engine::Vec2 span = segment->to - segment->from;
    const float length = span.Magnitude();
    // A piece without length counts as complete, which also avoids dividing zero by zero.
    if (length == 0)
        return 1;
    return (segment->value() - segment->from).Magnitude() / length;
}

Engine::Vec2 MapTest::RobotAt() const {
    const Engine::Vec3 p = robot->transform().localPosition;
    return {p.x, p.y};
}

// Euler angles may read back as 350 for a heading of -10, so the angle is folded into the signed
// range.
float MapTest::Heading() const {
    return Orvale::Utilities::ShortestAngleDelta(0, robot->transform().localEulerAngles().z);
}

// Press and release fall in separate frames, so the key is seen held for one step. A call
// therefore advances the clock by two steps.
void MapTest::PressKey(Engine::KeyCode key) {
    Engine::Input::FeedKey(key, true);
    Step();
    Engine::Input::FeedKey(key, false);
    Step();
}

} // namespace TangramMapTesting
