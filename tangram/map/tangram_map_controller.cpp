/*
 * Keeps the player's progress on the level map and shows it through the buttons, the robot and the
 * scroll position. Progress is one index, lastUnlockedIndex, plus a flag for the last level; both
 * are read from the settings store in BeforeFirstFrame and written back by CompletedLevel.
 * CompletedLevel touches no visuals: it leaves needsAnimation set, and the next OnEnabled
 * refreshes the buttons and walks the robot. The button handlers go the other way, from a button
 * to its index to the play or send screen, hiding the map as they hand over.
 */
#include "tangram/map/tangram_map_controller.h"

#include "tangram/celebration.h"

#include "app/scene_loader.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/scroll_view.h"
#include "tangram/map/map_navigator.h"
#include "tangram/map/tangram_map_level_button_controller.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tangram/tangram_send_controller.h"

#include <string>

ORVALE_REGISTER_TYPE(TangramMapController, "TangramMapController") {
    type.Base<TangramMapScreen>()
        .Field("tangramPlayController", &TangramMapController::tangramPlayController)
        .Field("tangramSendController", &TangramMapController::tangramSendController)
        .Field("levelButtons", &TangramMapController::levelButtons)
        .Field("robot", &TangramMapController::robot)
        .Field("scroll", &TangramMapController::scroll)
        .Field("sceneLoader", &TangramMapController::sceneLoader)
        .Operation("CompletedLevel", &TangramMapController::CompletedLevel)
        .Field("rewardPopup", &TangramMapController::rewardPopup)
        .Field("rewardCelebration", &TangramMapController::rewardCelebration)
        .Operation("centerScrollRectToItem", &TangramMapController::centerScrollRectToItem);
}

namespace {
constexpr const char* kTag = "[TangramMapController] ";
}

// Derives each button's state from lastUnlockedIndex alone: at 2, buttons 0 and 1 are completed, 2
// is selected and 3 onwards are locked. The index stops at the last level, so that level can never
// count as completed this way; `lastLevelRule` adds it from allLevelsCompleted.
void TangramMapController::RefreshButtons(bool lastLevelRule) {
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        TangramMapLevelButtonController* button = levelButtons[i].Get();
        if (!button)
            continue;
        const auto index = static_cast<int32_t>(i);
        button->SetLocked(index > lastUnlockedIndex);
        button->SetSelected(index == lastUnlockedIndex);
        button->SetCompleted(index < lastUnlockedIndex);
    }
    if (lastLevelRule && allLevelsCompleted && !levelButtons.empty())
        if (TangramMapLevelButtonController* last = levelButtons.back().Get())
            last->SetCompleted(true);
}

void TangramMapController::BeforeFirstFrame() {
    // From here on OnEnabled may show the reward itself, since the stored progress is read in this
    // same call.
    m_started = true;
    Engine::SettingsStore& store = Engine::SettingsStore::Current();
    lastUnlockedIndex = store.GetInt(kLastUnlockedIndexKey, 0);
    // Called without the last-level rule because allLevelsCompleted is only read on the next line;
    // the rule is applied by hand after it.
    RefreshButtons(false);
    allLevelsCompleted = store.GetInt(kAllLevelsCompletedKey, 0) == 1;
    if (allLevelsCompleted && !levelButtons.empty())
        if (TangramMapLevelButtonController* last = levelButtons.back().Get())
            last->SetCompleted(true);
    if (MapNavigator* marker = robot.Get())
        marker->TeleportToLevel(lastUnlockedIndex);
    centerScrollRectToItem(lastUnlockedIndex);
    // Must be read before ShowRewardOnce, which would otherwise show the reward again at each
    // opening of the scene.
    rewardShown = store.GetInt(kRewardShownKey, 0) == 1;
    ShowRewardOnce();
}

void TangramMapController::ShowRewardOnce() {
    if (!allLevelsCompleted || rewardShown)
        return;
    // Without a popup the flag stays unset, so the reward is still owed and can appear once a
    // popup is assigned.
    Engine::SceneObject* popup = rewardPopup.Get();
    if (!popup)
        return;
    rewardShown = true;
    Engine::SettingsStore::Current().SetInt(kRewardShownKey, 1);
    popup->SetActive(true);
    if (Celebration* stars = rewardCelebration.Get())
        stars->Burst(popup->transform.position());
}

void TangramMapController::OnEnabled() {
    RefreshButtons(true);
    if (MapNavigator* marker = robot.Get()) {
        if (needsAnimation) {
            // Cleared as it is used, so one unlock gives one walk and later enables just place the
            // robot.
            needsAnimation = false;
            // The start index cannot be negative here: needsAnimation is set only where
            // lastUnlockedIndex becomes level + 1, which is at least 1.
            marker->NavigateSegment(lastUnlockedIndex - 1, lastUnlockedIndex);
        } else {
            marker->TeleportToLevel(lastUnlockedIndex);
        }
    }
    centerScrollRectToItem(lastUnlockedIndex);
    // On the scene's opening this runs before the start step has read the stored progress; the
    // start step shows the reward then.
    if (m_started)
        ShowRewardOnce();
}

void TangramMapController::EveryFrame() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        return;
    if (auto* loader = sceneLoader.Get())
        loader->Load();
    else
        Engine::Log::Error(std::string(kTag) + "No scene loader for the back key", &sceneObject());
}

void TangramMapController::centerScrollRectToItem(int32_t index) {
    Engine::ScrollView* view = scroll.Get();
    if (!view || levelButtons.empty())
        return;
    // Level 4 of 8 buttons gives 4 / 8 = 0.5. The empty check above also keeps the divisor from
    // being 0.
    view->SetHorizontalNormalizedPosition(static_cast<float>(index) /
                                          static_cast<float>(levelButtons.size()));
}

void TangramMapController::CompletedLevel(int32_t level) {
    const auto count = static_cast<int32_t>(levelButtons.size());
    if (level < 0 || level >= count) {
        Engine::Log::Error(std::string(kTag) + "No level " + std::to_string(level) +
                               " on the map (there are " + std::to_string(count) + ")",
                           &sceneObject());
        return;
    }
    Engine::SettingsStore& store = Engine::SettingsStore::Current();
    // Only the newest level moves progress on. With 5 levels and lastUnlockedIndex 2, completing
    // level 2 unlocks 3 and requests the walk, while replaying level 1 changes nothing.
    if (level == lastUnlockedIndex && level < count - 1) {
        lastUnlockedIndex = level + 1;
        store.SetInt(kLastUnlockedIndexKey, lastUnlockedIndex);
        needsAnimation = true;
    }
    // The last level has no successor to unlock, so its completion is kept as a separate flag;
    // finishing it again just stores the same value.
    if (level == count - 1) {
        allLevelsCompleted = true;
        store.SetInt(kAllLevelsCompletedKey, 1);
    }
}

// A null button matches nothing, even an empty slot in levelButtons, and ends in the error and -1.
// Callers can return quietly on a negative index because the error is logged here.
int32_t TangramMapController::IndexOf(const TangramMapLevelButtonController* button) const {
    for (size_t i = 0; i < levelButtons.size(); ++i)
        if (button && levelButtons[i].Get() == button)
            return static_cast<int32_t>(i);
    Engine::Log::Error(std::string(kTag) + "The button is not one of the map's level buttons",
                       &sceneObject());
    return -1;
}

void TangramMapController::OnLevelPlayButton(TangramMapLevelButtonController* button) {
    const int32_t index = IndexOf(button);
    TangramPlayController* play = tangramPlayController.Get();
    if (index < 0)
        return;
    if (!play) {
        Engine::Log::Error(std::string(kTag) + "No play screen to open level " + std::to_string(index),
                           &sceneObject());
        return;
    }
    // Checked before the map hides, so a level the play screen cannot open leaves the map showing.
    if (!play->GetLevel(index))
        return;
    sceneObject().SetActive(false);
    play->GoToLevel(index);
}

void TangramMapController::OnSendButton(TangramMapLevelButtonController* button) {
    const int32_t index = IndexOf(button);
    TangramPlayController* play = tangramPlayController.Get();
    TangramSendController* send = tangramSendController.Get();
    if (index < 0)
        return;
    if (!play || !send) {
        Engine::Log::Error(std::string(kTag) + (play ? "No send screen" : "No play screen") +
                               " to send level " + std::to_string(index),
                           &sceneObject());
        return;
    }
    // Fetched before anything is shown or hidden, so a level that cannot be found leaves the map
    // as it is.
    TangramLevelController* level = play->GetLevel(index);
    if (!level)
        return;
    send->Show(level->Signal, level->Sprite);
    sceneObject().SetActive(false);
}
