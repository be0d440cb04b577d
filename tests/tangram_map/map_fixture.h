#pragma once
// Fixture for the level-map tests: a fresh runtime with input and a settings store, and a map of
// stations built in code: station i at (200 i, 100 (i mod 2)), path piece i drawn from 40 units
// below station i − 1 (below station 0 for the first piece) to 40 units below station i, and a
// robot with its position and rotation tweens on the map's root.

#include "tests/engine/core/probe.h"

#include "engine/input/input.h"
#include "engine/math/vec.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace Engine {
class SettingsStore;
}
namespace Tweens {
class TweenLineSegment;
class TweenPosition;
class TweenRotation;
} // namespace Tweens
class MapNavigator;

namespace TangramMapTesting {

class MapTest : public Engine::Testing::RuntimeTest {
public:
    MapTest();
    ~MapTest() override;

    /// The station of level i.
    static Engine::Vec2 Station(int i) { return {200.0f * i, 100.0f * (i % 2)}; }
    /// Where path piece i ends (and piece i + 1 starts).
    static Engine::Vec2 PathEnd(int i) { return Station(i) + Engine::Vec2{0, -40}; }

    /// Builds `levels` stations and path pieces under "Map" with the robot "Map/Robot" at `robotAt`.
    MapNavigator* MakeMap(int levels, float degreesPerSecond = 360, Engine::Vec2 robotAt = {-100, -100});

    /// Share of path piece i drawn: 0 empty, 1 complete (from the moving point's place).
    float Drawn(int i) const;
    Engine::Vec2 RobotAt() const;
    /// The robot's heading about z in degrees, −180 … 180.
    float Heading() const;

    static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
    void PressKey(Engine::KeyCode key);

    std::unique_ptr<Engine::SettingsStore> settings;
    Engine::SceneObject* mapRoot = nullptr;
    MapNavigator* robot = nullptr;
    Tweens::TweenPosition* walk = nullptr;
    Tweens::TweenRotation* turn = nullptr;
    std::vector<Tweens::TweenLineSegment*> pieces;
};

} // namespace TangramMapTesting
