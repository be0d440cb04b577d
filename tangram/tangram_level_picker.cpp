/*
 * Opens a chosen level on the play screen and shows that level's mark once it is reported
 * finished. OpenLevel hides the list and hands control over; the play or send screen can later
 * call back through the base class, CompletedLevel for the mark and Activate to bring the list
 * back.
 */
#include "tangram/tangram_level_picker.h"

#include "app/scene_loader.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"

ORVALE_REGISTER_TYPE(TangramLevelPicker, "TangramLevelPicker") {
    type.Base<TangramMapScreen>()
        .Field("tangramPlayController", &TangramLevelPicker::tangramPlayController)
        .Field("sceneLoader", &TangramLevelPicker::sceneLoader)
        .Field("completedMarks", &TangramLevelPicker::completedMarks)
        .Operation("OpenLevel", &TangramLevelPicker::OpenLevel);
}

void TangramLevelPicker::OpenLevel(int32_t level) {
    TangramPlayController* play = tangramPlayController.Get();
    if (!play) {
        Engine::Log::Error("[TangramLevelPicker] No play screen to open level " + std::to_string(level),
                           &sceneObject());
        return;
    }
    // GetLevel reports a bad index; the list then stays on screen.
    if (!play->GetLevel(level))
        return;
    sceneObject().SetActive(false);
    play->GoToLevel(level);
}

void TangramLevelPicker::CompletedLevel(int32_t level) {
    // Marks are optional: with three of them, levels 0 to 2 can show one, while level 3 returns
    // quietly.
    if (level < 0 || level >= static_cast<int32_t>(completedMarks.size()))
        return;
    if (Engine::SceneObject* mark = completedMarks[level].Get())
        mark->SetActive(true);
}

void TangramLevelPicker::EveryFrame() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        return;
    if (auto* loader = sceneLoader.Get())
        loader->Load();
}
