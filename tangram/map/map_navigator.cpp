#include "tangram/map/map_navigator.h"

#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "tangram/float_extensions.h"
#include "tweens/tween_line_segment.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

ORVALE_REGISTER_TYPE(MapNavigator, "MapNavigator") {
    type.Field("levels", &MapNavigator::levels)
        .Field("lines", &MapNavigator::lines)
        .Field("lineTweens", &MapNavigator::lineTweens)
        .Field("tweenPosition", &MapNavigator::tweenPosition)
        .Field("tweenRotation", &MapNavigator::tweenRotation)
        .Field("degreesPerSecond", &MapNavigator::degreesPerSecond)
        .Field("unitsPerSecond", &MapNavigator::unitsPerSecond)
        .Operation("TeleportToLevel", &MapNavigator::TeleportToLevel)
        .Operation("NavigateToLevel", &MapNavigator::NavigateToLevel)
        .Operation("Test", &MapNavigator::Test);
}

namespace {

constexpr const char* kTag = "[MapNavigator] ";

template <class List>
bool InRange(const List& list, int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(list.size());
}

// A point given in world units, seen from the robot's parent (the frame its local position uses).
Engine::Vec3 ToParentSpace(const Engine::Transform& robot, Engine::Vec3 world) {
    const Engine::Transform* parent = robot.parent();
    return parent ? parent->InverseTransformPoint(world) : world;
}

} // namespace

const std::vector<std::vector<Engine::UIPointList>>& MapNavigator::PointLists() {
    if (!m_pointLists) {
        m_pointLists.emplace();
        for (const auto& line : lines)
            m_pointLists->push_back(line ? line->points : std::vector<Engine::UIPointList>{});
    }
    return *m_pointLists;
}

float MapNavigator::GetAngle(Engine::Vec3 from, Engine::Vec3 to) {
    const Engine::Quaternion qa = Engine::Quaternion::Euler(from);
    const Engine::Quaternion qb = Engine::Quaternion::Euler(to);
    const float p = Engine::Quaternion::Dot(qa, qb);
    if (p > 1.0f - 1e-6f)
        return 0;
    return 2.0f * std::acos(std::min(std::abs(p), 1.0f)) * 180.0f / std::numbers::pi_v<float>;
}

void MapNavigator::OnCreation() {
    startPosition = transform().localPosition;
}

void MapNavigator::OnDisabled() {
    // Hiding the map has already stopped the walk (routines end with their object). Its tweens
    // are switched off too: re-enabled with the map they would carry on with the abandoned walk
    // after the map has placed the robot afresh. The robot waits at its first place meanwhile.
    if (Tweens::TweenPosition* walk = tweenPosition.Get())
        walk->SetEnabled(false);
    if (Tweens::TweenRotation* turn = tweenRotation.Get())
        turn->SetEnabled(false);
    for (const auto& segment : lineTweens)
        if (Tweens::TweenLineSegment* drawn = segment.Get())
            drawn->SetEnabled(false);
    transform().localPosition = startPosition;
}

void MapNavigator::TeleportToLevel(int32_t index) {
    Engine::SceneObject* station = InRange(levels, index) ? levels[index].Get() : nullptr;
    if (!station) {
        Engine::Log::Error(std::string(kTag) + "No station for level " + std::to_string(index) +
                               " (there are " + std::to_string(levels.size()) + ")",
                           &sceneObject());
        return;
    }
    transform().localPosition = ToParentSpace(transform(), station->transform.position());
    for (size_t i = 0; i < lineTweens.size(); ++i)
        if (Tweens::TweenLineSegment* segment = lineTweens[i].Get())
            segment->Sample(static_cast<int32_t>(i) > index ? 0.0f : 1.0f, true);
}

void MapNavigator::NavigateSegment(int32_t fromLevel, int32_t toLevel) {
    TeleportToLevel(fromLevel);
    NavigateToLevel(toLevel);
}

void MapNavigator::NavigateToLevel(int32_t index) {
    StartRoutine(NavigateToLevelRoutine(index), "NavigateToLevelRoutine");
}

void MapNavigator::Test() {
    if (test < static_cast<int32_t>(levels.size()) - 1) {
        NavigateSegment(test, test + 1);
        ++test;
    }
}

float MapNavigator::TurnTo(float heading) {
    Tweens::TweenRotation* turn = tweenRotation.Get();
    if (!turn)
        return 0;
    turn->SetStartToCurrentValue();
    const Engine::Vec3 start = turn->from;
    // The tween lerps each angle numerically and reads its start back in 0..360, so the end is
    // written as the start plus the short-way difference: the same orientation as `heading`,
    // reached without a spin through the long way round.
    turn->to.z = start.z + Orvale::Utilities::ShortestAngleDelta(start.z, heading);
    const float angle = GetAngle(start, turn->to);
    float seconds = 0;
    if (degreesPerSecond > 0) {
        seconds = angle / degreesPerSecond;
    } else if (angle > 0) {
        Engine::Log::Warning(std::string(kTag) + "degreesPerSecond is " + std::to_string(degreesPerSecond) +
                                 "; the robot turns at once",
                             &sceneObject());
    }
    turn->duration = seconds;
    turn->PlayForward(true);
    if (seconds <= 0)
        turn->Sample(1, true);
    return seconds;
}

Engine::Routine MapNavigator::NavigateToPoint(Engine::Vec2 position,
                                              Engine::Ref<Tweens::TweenLineSegment> segment) {
    const Engine::Vec3 here = transform().localPosition;
    const Engine::Vec3 there = ToParentSpace(transform(), {position.x, position.y, 0});
    const Engine::Vec2 from{here.x, here.y}, to{there.x, there.y};

    const float heading = std::atan2(to.y - from.y, to.x - from.x) * 180.0f / std::numbers::pi_v<float>;
    co_await Engine::WaitForSeconds(TurnTo(heading));

    if (Tweens::TweenLineSegment* drawn = segment.Get())
        drawn->PlayForward(true);
    if (Tweens::TweenPosition* walk = tweenPosition.Get()) {
        walk->from = {from.x, from.y, 0};
        walk->to = {to.x, to.y, 0};
        walk->PlayForward(true);
    }
    // NOTE: a fixed second per walk, whatever the position tween's duration; a longer tween is
    // still moving when the next step starts.
    co_await Engine::WaitForSeconds(1);
}

Engine::Routine MapNavigator::NavigateToLevelRoutine(int32_t index) {
    Engine::UIPolyline* line = InRange(lines, index) ? lines[index].Get() : nullptr;
    Tweens::TweenLineSegment* segment = InRange(lineTweens, index) ? lineTweens[index].Get() : nullptr;
    Engine::SceneObject* station = InRange(levels, index) ? levels[index].Get() : nullptr;
    if (!line || !segment || !station) {
        Engine::Log::Error(std::string(kTag) + "Cannot walk to level " + std::to_string(index) + ": " +
                               (!station ? "no station"
                                : !line  ? "no path piece"
                                         : "no path tween") +
                               " (" + std::to_string(levels.size()) + " stations, " +
                               std::to_string(lines.size()) + " path pieces, " +
                               std::to_string(lineTweens.size()) + " path tweens)",
                           &sceneObject());
        co_return;
    }
    // Held as handles across the waits: a piece or station that goes meanwhile reads as absent.
    const Engine::Ref<Tweens::TweenLineSegment> segmentRef = lineTweens[index];
    const Engine::Ref<Engine::SceneObject> stationRef = levels[index];
    const Engine::Ref<Engine::UIPolyline> lineRef = lines[index];
    // The path piece's ends as world points at the moment each walk starts: the map may scroll
    // meanwhile (it centres the new level as the walk begins), moving the path with it.
    auto pathPoint = [&](Engine::Vec2 p) {
        Engine::UIPolyline* current = lineRef.Get();
        const Engine::Vec3 w = current ? current->transform().TransformPoint({p.x, p.y, 0}) : Engine::Vec3{};
        return Engine::Vec2{w.x, w.y};
    };
    const Engine::Vec2 from{segment->from.x, segment->from.y}, to{segment->to.x, segment->to.y};

    Engine::RoutineHandle toStart = StartRoutine(NavigateToPoint(pathPoint(from), {}));
    co_await toStart;
    if (!lineRef)
        co_return;
    Engine::RoutineHandle along = StartRoutine(NavigateToPoint(pathPoint(to), segmentRef));
    co_await along;
    station = stationRef.Get();
    if (!station)
        co_return;
    const Engine::Vec3 onStation = station->transform.position();
    Engine::RoutineHandle onto = StartRoutine(NavigateToPoint({onStation.x, onStation.y}, {}));
    co_await onto;
    co_await Engine::WaitForSeconds(TurnTo(0));
}
