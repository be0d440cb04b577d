/*
 * Loads a scene through a routine that waits, starts the asynchronous load, waits for it to finish
 * and then raises the event. The three lifecycle methods compare loadOn with their own moment, so
 * Manual leaves the start to an explicit Load call.
 */
#include "app/scene_loader.h"

#include "engine/core/runtime.h"

namespace Orvale::Utilities::SceneManagement {

ORVALE_REGISTER_TYPE(SceneLoader, "Orvale.Utilities.SceneManagement.SceneLoader") {
    type.Field("sceneName", &SceneLoader::sceneName)
        .Field("delay", &SceneLoader::delay)
        .Field("loadOn", &SceneLoader::loadOn)
        .Field("mode", &SceneLoader::mode)
        .Field("onSceneLoaded", &SceneLoader::onSceneLoaded)
        .Operation("Load", &SceneLoader::Load);
}

void SceneLoader::OnCreation() {
    if (loadOn == LoadOn::OnCreation)
        Load();
}

void SceneLoader::OnEnabled() {
    if (loadOn == LoadOn::WhenEnabled)
        Load();
}

void SceneLoader::BeforeFirstFrame() {
    if (loadOn == LoadOn::BeforeFirstFrame)
        Load();
}

void SceneLoader::Load() {
    StartRoutine(LoadRoutine());
}

Engine::Routine SceneLoader::LoadRoutine() {
    // The wait is always made, so even with no delay the load starts in a later frame.
    co_await Engine::WaitForSeconds(delay);
    // The name and mode are read after the delay, so changes made during the wait still count.
    auto operation = Engine::Runtime::Current().LoadSceneAsync(sceneName, mode);
    Engine::WaitUntil loaded([operation] { return operation->isDone; });
    co_await loaded;
    // The scene is looked up and the event raised just when someone listens, whether wired in
    // scene data or added at run time.
    if (onSceneLoaded.GetPersistentEventCount() + onSceneLoaded.GetRuntimeListenerCount() > 0)
        onSceneLoaded.Invoke(Engine::Runtime::Current().GetSceneByName(sceneName));
}

} // namespace Orvale::Utilities::SceneManagement
