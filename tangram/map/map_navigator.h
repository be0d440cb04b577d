#pragma once
// MapNavigator: the robot marker on the level map. It stands on a level's station with the path
// drawn up to it, or walks from one level to the next: it turns to face its way, walks to the start
// of the connecting path piece, walks along it while the piece draws itself behind it, steps onto
// the station and turns upright again. The map decides when to place it and when to walk.

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/ui_polyline.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tweens {
class TweenLineSegment;
class TweenPosition;
class TweenRotation;
} // namespace Tweens

class MapNavigator : public Engine::Component {
public:
    /// The level stations, by level index.
    std::vector<Engine::Ref<Engine::SceneObject>> levels;
    /// lines[i] is the path piece that leads into level i.
    std::vector<Engine::Ref<Engine::UIPolyline>> lines;
    /// lineTweens[i] draws lines[i] (its ends are in the line's local units); same order as lines.
    std::vector<Engine::Ref<Tweens::TweenLineSegment>> lineTweens;
    /// Moves the robot; its duration is the time of every walk.
    Engine::Ref<Tweens::TweenPosition> tweenPosition;
    /// Turns the robot; the code sets its duration for each turn.
    Engine::Ref<Tweens::TweenRotation> tweenRotation;
    /// Turning speed; a speed of 0 or less turns at once (with a warning).
    float degreesPerSecond = 0;
    /// Kept for scene data; walks take the position tween's own duration.
    float unitsPerSecond = 0;
    /// The robot's local position when it was created; it returns there when hidden.
    Engine::Vec3 startPosition;
    /// Counter of Test(): the level the next test walk starts from.
    int32_t test = 0;

    /// The point-list settings of every line, in line order; gathered on the first call.
    const std::vector<std::vector<Engine::UIPointList>>& PointLists();

    /// Places the robot on level `index` at once, with path pieces 0 … index drawn and the later
    /// ones empty; the rotation and a running walk are left alone. A level index without a station
    /// logs an error and changes nothing.
    void TeleportToLevel(int32_t index);
    /// Places the robot on `fromLevel`, then walks it to `toLevel`.
    void NavigateSegment(int32_t fromLevel, int32_t toLevel);
    /// Walks the robot to level `index` from wherever it stands.
    void NavigateToLevel(int32_t index);
    /// Walks one level further on each call, from level 0, and stops at the last level.
    void Test();

    /// The angle in degrees (0 … 180) between two orientations given as Euler angles.
    static float GetAngle(Engine::Vec3 from, Engine::Vec3 to);

protected:
    void OnCreation() override;
    void OnDisabled() override;

private:
    Engine::Routine NavigateToLevelRoutine(int32_t index);
    Engine::Routine NavigateToPoint(Engine::Vec2 position, Engine::Ref<Tweens::TweenLineSegment> segment);
    /// Starts the turn to `heading` (degrees about z) and returns its duration in seconds.
    float TurnTo(float heading);

    std::optional<std::vector<std::vector<Engine::UIPointList>>> m_pointLists;
};
