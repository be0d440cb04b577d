#pragma once
// Opens a scene after a delay, by itself at a moment set in scene data or when Load() is called.

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/wired_event.h"

#include <string>

namespace Orvale::Utilities::SceneManagement {

/// When a loader starts its load by itself.
enum class LoadOn : int32_t { Manual = 0, WhenEnabled = 1, OnCreation = 2, BeforeFirstFrame = 3 };

using SceneLoadMode = Engine::SceneLoadMode;

class SceneLoader : public Engine::Component {
public:
    std::string sceneName;
    float delay = 0;
    LoadOn loadOn = LoadOn::BeforeFirstFrame;
    SceneLoadMode mode = SceneLoadMode::Single;
    /// Raised with the loaded scene once the load has completed.
    Engine::WiredEvent<Engine::Scene*> onSceneLoaded;

    const std::string& SceneName() const { return sceneName; }
    void SetSceneName(std::string name) { sceneName = std::move(name); }
    float Delay() const { return delay; }
    void SetDelay(float seconds) { delay = seconds; }

    /// Starts one load routine now, whatever loadOn says; each call loads the scene once.
    void Load();

protected:
    void OnCreation() override;
    void OnEnabled() override;
    void BeforeFirstFrame() override;

private:
    Engine::Routine LoadRoutine();
};

} // namespace Orvale::Utilities::SceneManagement
