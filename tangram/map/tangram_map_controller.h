#pragma once
// TangramMapController: the level map, the tangram scene's home screen. One button per level sits
// along a horizontal scroll view; finishing the highest unlocked level unlocks the next, and the
// robot walks there the next time the map is shown. Progress lives in the settings store. The back
// key leaves the scene through a scene loader.

#include "tangram/tangram_map_screen.h"

#include <cstdint>
#include <vector>

namespace Engine {
class ScrollView;
}
namespace Orvale::Utilities::SceneManagement {
class SceneLoader;
}
class Celebration;
class MapNavigator;
class TangramMapLevelButtonController;
class TangramPlayController;
class TangramSendController;

class TangramMapController : public TangramMapScreen {
public:
    /// Settings key of the highest unlocked level.
    static constexpr const char* kLastUnlockedIndexKey = "TangramMapController.lastUnlockedIndex";
    /// Settings key of the flag set once the last level has been finished.
    static constexpr const char* kAllLevelsCompletedKey = "TangramMapController.allLevelsCompleted";
    /// Settings key of the flag set once the reward for finishing every level has been shown.
    static constexpr const char* kRewardShownKey = "TangramMapController.rewardShown";

    /// The play screen.
    Engine::Ref<TangramPlayController> tangramPlayController;
    /// The send screen.
    Engine::Ref<TangramSendController> tangramSendController;
    /// One button per level, in level order; the index here is the level index everywhere.
    std::vector<Engine::Ref<TangramMapLevelButtonController>> levelButtons;
    /// The robot marker.
    Engine::Ref<MapNavigator> robot;
    /// The horizontal scroll view of the buttons, scrolled to the current level.
    Engine::Ref<Engine::ScrollView> scroll;
    /// Opens the scene to return to on the back key.
    Engine::Ref<Orvale::Utilities::SceneManagement::SceneLoader> sceneLoader;
    /// Highest unlocked level; mirrors the stored value.
    int32_t lastUnlockedIndex = 0;
    /// True once the last level has been finished; mirrors the stored value.
    bool allLevelsCompleted = false;
    /// True when a level was unlocked since the map was last shown, so the robot must walk.
    bool needsAnimation = false;
    /// The reward shown once, the first time the map appears after the last level was finished
    /// (its OK button hides it in scene data); none shows nothing.
    Engine::Ref<Engine::SceneObject> rewardPopup;
    /// Stars that burst over the reward as it appears; none shows none.
    Engine::Ref<::Celebration> rewardCelebration;
    /// True once the reward has been shown; mirrors the stored flag.
    bool rewardShown = false;

    /// Records a finished level: the current one unlocks the next (stored), the last one sets the
    /// stored all-completed flag; any other level changes nothing.
    void CompletedLevel(int32_t level) override;
    /// A level button's play click: hides the map and opens that level on the play screen.
    void OnLevelPlayButton(TangramMapLevelButtonController* button);
    /// A level button's send click: opens the send screen with that level's signal and shape.
    void OnSendButton(TangramMapLevelButtonController* button);
    /// Scrolls the buttons so that `index` / (number of buttons) of the hidden width lies left.
    void centerScrollRectToItem(int32_t index);

protected:
    void OnEnabled() override;
    void BeforeFirstFrame() override;
    void EveryFrame() override;

private:
    /// Sets every button's flags from lastUnlockedIndex, with the last-level rule if asked.
    void RefreshButtons(bool lastLevelRule);
    void ShowRewardOnce();

    bool m_started = false;
    /// The button's index in levelButtons, or −1 (logged).
    int32_t IndexOf(const TangramMapLevelButtonController* button) const;
};
