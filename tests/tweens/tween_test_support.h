#pragma once
// Test fixture for tweens: a fresh runtime per test, a tween kind that records every sample it is
// given, a listener target, and scenes read from JSON text through the scene-data loader.

#include "tests/engine/core/probe.h"

#include "tweens/tween.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tweens::Testing {

/// One OnUpdate call: the eased factor and the finished flag.
struct SampleRecord {
    float factor = 0;
    bool finished = false;
    friend bool operator==(const SampleRecord&, const SampleRecord&) = default;
};

std::ostream& operator<<(std::ostream& out, const SampleRecord& s);

/// A tween kind that only records its samples ("TweensTest.Recorder").
class Recorder : public Tween {
public:
    std::vector<SampleRecord> samples;

protected:
    void OnUpdate(float factor, bool isFinished) override { samples.push_back({factor, isFinished}); }
};

/// A listener target for wired finish listeners ("TweensTest.Counter").
class Counter : public Engine::Component {
public:
    int pings = 0;
    void Ping() { ++pings; }
};

class TweenTest : public Engine::Testing::RuntimeTest {
public:
    /// A recorder that has had its first frame (of `dt` seconds) and was then stopped: idle at
    /// factor 0, no curve, no samples recorded yet.
    Recorder* AddIdleRecorder(double dt, Engine::SceneObject* on = nullptr);

    /// Wires `event` to call `operation` of `target`, as scene data would.
    static void Wire(Engine::WiredEvent<>& event, Engine::Component* target, std::string operation);

    /// Reads a scene from JSON text and opens it beside the others; fails the test when refused.
    Engine::Scene* OpenSceneText(std::string_view json);
};

} // namespace Tweens::Testing
