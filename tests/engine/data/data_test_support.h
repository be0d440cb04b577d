#pragma once
// Test fixture for scene data: a fresh runtime with the data loaders installed and a temporary
// asset root, plus small component and record types with a field of every kind.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/wired_event.h"
#include "engine/data/scene_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Testing {

enum class Mood : int32_t { Calm = 0, Happy = 1, Grumpy = 7 };

/// A record inside lists ("Tests.Data.Waypoint").
struct Waypoint {
    Vec2 point;
    float wait = 0.5f;
    std::string label = "wp";
};

/// A record that holds another record ("Tests.Data.Route").
struct Route {
    std::string title = "route";
    Waypoint start;
    std::vector<int> weights;
};

/// An asset kind loaded from files by a loader the test registers.
struct Picture {
    std::string bytes;
};

/// Lifecycle steps of loaded components, as "<object>.<step>".
std::vector<std::string>& DataJournal();

/// A listener target ("Tests.Data.Target").
class Target : public Component {
public:
    int hits = 0;
    int lastValue = -1;
    std::string lastWord;

    void Hit() { ++hits; }
    void SetValue(int v) { lastValue = v; }
    void Say(std::string word) { lastWord = std::move(word); }
    void Keep(std::shared_ptr<std::vector<uint8_t>> bytes) { kept = std::move(bytes); }

    std::shared_ptr<std::vector<uint8_t>> kept;

protected:
    void OnCreation() override { DataJournal().push_back(name() + ".create"); }
    void BeforeFirstFrame() override { DataJournal().push_back(name() + ".start"); }
};

/// Derived from Target ("Tests.Data.SpecialTarget"), for references by base type.
class SpecialTarget : public Target {
public:
    int level = 1;
};

/// A field of every kind ("Tests.Data.Kitchen").
class Kitchen : public Component {
public:
    int count = 3;
    float speed = 1.5f;
    bool loud = true;
    std::string title = "untitled";
    Mood mood = Mood::Calm;
    Vec2 offset{1, 2};
    Vec3 spot{1, 2, 3};
    ColorRGBA tint{1, 1, 1, 1};
    std::vector<int> numbers{9};
    std::vector<Waypoint> path;
    Route route;
    Ref<SceneObject> buddy;
    Ref<Target> target;
    WiredEvent<> clicked;
    WiredEvent<int> scored;
    std::shared_ptr<Template> spawn;
    std::shared_ptr<Picture> picture;

protected:
    void OnCreation() override { DataJournal().push_back(name() + ".create"); }
};

/// A component that cannot be made from data ("Tests.Data.AbstractTool").
class AbstractTool : public Component {
public:
    virtual void Use() = 0;
};

/// A fresh runtime (current for the test), the data loaders installed, and an empty asset root
/// in a temporary folder that is removed afterwards.
class DataTest : public ::testing::Test {
public:
    DataTest();
    ~DataTest() override;

    /// Writes `text` to `relativePath` under the asset root, making folders as needed.
    void Write(const std::string& relativePath, const std::string& text) const;
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60.0);
    }

    std::filesystem::path root;
    std::unique_ptr<Runtime> runtime;

private:
    Runtime* m_previousRuntime = nullptr;
    std::filesystem::path m_previousRoot;
};

} // namespace Engine::Testing
