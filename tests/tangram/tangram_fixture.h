#pragma once
// Fixture for the tangram tests: the app modules' runtime set-up (input, settings, headless audio,
// a scratch asset folder); level templates written as scene data from a short list of pieces and niches; a play screen built in
// code around them, with a map that records what it is told.

#include "tests/support/app_runtime_test.h"

#include "engine/input/input.h"
#include "engine/math/vec.h"
#include "tangram/tangram_map_screen.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SettingsStore;
class Template;
} // namespace Engine
class SpriteAnimation;
class Tan;
class TanNiche;
class TangramLevelController;
class TangramPlayController;

namespace TangramTesting {

/// The map as the play screen sees it, recording each finished level ("Tests.Tangram.MapRecorder").
class MapRecorder : public TangramMapScreen {
public:
    std::vector<int> completed;
    void CompletedLevel(int32_t level) override { completed.push_back(level); }
};

/// One loose piece of a test level, placed in the level's frame.
struct PieceSpec {
    std::string name;
    int id = 1;
    int symmetry = 360;
    Engine::Vec2 at;
    float angle = 0;
};

/// One niche of a test level.
struct NicheSpec {
    std::string name;
    int id = 1;
    Engine::Vec2 at;
    float angle = 0;
};

class TangramTest : public Engine::Testing::AppRuntimeTest {
public:
    TangramTest();
    ~TangramTest() override;

    /// Writes a level template "Levels/<name>" with these pieces and niches and loads it. Each
    /// piece carries its selectable (wired to the level), an image, a box collider and the snap
    /// tweens (0.25 s glide and turn, alpha 0.5 → 1); each niche a hidden "Filled" image.
    std::shared_ptr<Engine::Template> MakeLevel(const std::string& name, const std::vector<PieceSpec>& pieces,
                                                const std::vector<NicheSpec>& niches);
    /// A play screen (inactive, as the scene starts) with the given levels, a recording map, a send
    /// popup, a bubble animation, the drag-and-rotate icon and four silent sounds.
    TangramPlayController* MakePlayScreen(std::vector<std::shared_ptr<Engine::Template>> levels);

    /// The open level's controller, piece and niche by name (fails the test when absent).
    TangramLevelController* Level() const;
    Tan* PieceOf(const std::string& name) const;
    TanNiche* NicheOf(const std::string& name) const;


    TangramPlayController* play = nullptr;
    MapRecorder* map = nullptr;
    Engine::SceneObject* popup = nullptr;
    SpriteAnimation* bubble = nullptr;
};

} // namespace TangramTesting
