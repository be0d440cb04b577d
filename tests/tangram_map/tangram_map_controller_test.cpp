// The level map: button states after each refresh, the rules of CompletedLevel and the stored
// progress across an app restart, opening a level or the send screen, the robot's walk after an
// unlock, the scroll position and the back key.

#include "tests/tangram_map/map_fixture.h"

#include "app/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "tangram/map/map_navigator.h"
#include "tangram/map/tangram_map_controller.h"
#include "tangram/map/tangram_map_level_button_controller.h"
#include "tangram/tangram_level_controller.h"
#include "tangram/tangram_play_controller.h"
#include "tangram/tangram_send_controller.h"
#include "tweens/tween_position.h"

#include <fstream>
#include <string>
#include <unistd.h>

using namespace TangramMapTesting;
using Engine::Vec2;

namespace {

// Each preview gets this colour when it is built. The refresh test then expects a red value of 1
// on unlocked cards and still 0.4 on locked ones.
const Engine::ColorRGBA kLockedGrey{0.4f, 0.4f, 0.4f, 1};

// Builds a small map by hand instead of loading the shipped scene, so a test picks the number of
// levels and can reach every object directly. The usual order is to store settings, then Build,
// then Show, because the map reads its progress when it is shown.
class MapControllerTest : public MapTest {
public:
    /// Builds the map screen (inactive, as the scene starts) with `levels` buttons, the robot's map,
    /// a scroll view over a strip wider than its view, a play screen with one template per level and
    /// a send screen. Show() activates it as the scene's opening would.
    void Build(int levels) {
        MakeMap(levels);
        // The root is switched off before the controller is added, so the controller does not
        // start while its buttons, scroll view and screens are still missing.
        mapRoot->SetActive(false);
        map = mapRoot->AddComponent<TangramMapController>();
        map->robot = robot;

        Engine::SceneObject* scrollObject = Engine::SceneObject::Create("Scroll");
        scrollObject->transform.SetParent(&mapRoot->transform, false);
        scrollObject->AddComponent<Engine::UIRect>()->SetSizeDelta({400, 200});
        view = scrollObject->AddComponent<Engine::ScrollView>();
        Engine::SceneObject* contentObject = Engine::SceneObject::Create("Content");
        contentObject->transform.SetParent(&scrollObject->transform, false);
        auto* content = contentObject->AddComponent<Engine::UIRect>();
        // The strip is ten times as wide as the 400 unit view, so there is always something to
        // scroll and the normalized position has a meaning.
        content->SetSizeDelta({4000, 200});
        view->SetContent(content);
        view->SetVertical(false);
        // Without inertia the strip stays where the map puts it, so the position can be compared
        // with an exact value.
        view->SetInertia(false);
        map->scroll = view;

        for (int i = 0; i < levels; ++i) {
            Engine::SceneObject* b = Engine::SceneObject::Create("Level " + std::to_string(i));
            b->transform.SetParent(&contentObject->transform, false);
            auto* button = b->AddComponent<TangramMapLevelButtonController>();
            button->tangramMapController = map;
            button->selectedObjects = Child(b, "Selected");
            button->unselectedObjects = Child(b, "Unselected");
            button->lockedObjects = Child(b, "Locked");
            button->sendButton = Child(b, "Send");
            button->button = b->AddComponent<Engine::UIButton>();
            auto* preview = Child(b, "Preview")->AddComponent<Engine::UIImage>();
            preview->SetColor(kLockedGrey);
            button->preview = preview;
            // A button's place in this list is its level index, and the play screen's templates
            // are added in the same order. The map finds a level through that shared index.
            map->levelButtons.emplace_back(button);
            buttons.push_back(button);
        }

        Engine::SceneObject* playObject = Engine::SceneObject::Create("Play");
        play = playObject->AddComponent<TangramPlayController>();
        play->tangramMapController = map;
        for (int i = 0; i < levels; ++i)
            play->levels.push_back(MakeLevelTemplate(i));
        playObject->SetActive(false);
        Engine::SceneObject* sendObject = Engine::SceneObject::Create("Send");
        send = sendObject->AddComponent<TangramSendController>();
        send->tangramMapController = map;
        send->previewImage = Child(sendObject, "Preview")->AddComponent<Engine::UIImage>();
        sendObject->SetActive(false);
        map->tangramPlayController = play;
        map->tangramSendController = send;

        Engine::SceneObject* loaderObject = Engine::SceneObject::Create("Loader");
        loader = loaderObject->AddComponent<Orvale::Utilities::SceneManagement::SceneLoader>();
        // A manual loader does nothing until it is asked, so any attempt to load the scene comes
        // from the map.
        loader->loadOn = Orvale::Utilities::SceneManagement::LoadOn::Manual;
        loader->sceneName = "MainMenu";
        map->sceneLoader = loader;
    }

    /// Opens the map the way the scene does: enable step, then the start step on the next frame.
    void Show() {
        mapRoot->SetActive(true);
        Step();
    }

    static Engine::SceneObject* Child(Engine::SceneObject* parent, const std::string& name) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform.SetParent(&parent->transform, false);
        return o;
    }

    /// A level template with a (disabled) level controller whose shape is a sprite of its own, so
    /// a send can be traced back to its level.
    std::shared_ptr<Engine::Template> MakeLevelTemplate(int i) {
        // The first call creates a temporary asset folder and points the resources at it; later
        // calls reuse it. The process id in its name keeps test processes that run at the same
        // time apart.
        if (assets.empty()) {
            assets = std::filesystem::temp_directory_path() / ("orvale-map-test-" + std::to_string(getpid()));
            std::filesystem::create_directories(assets / "Resources" / "Levels");
            Engine::Resources::SetAssetRoot(assets);
            Engine::Data::Install(*runtime);
        }
        const std::string name = "Levels/Test" + std::to_string(i);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the template is loaded from it.
        std::ofstream(assets / "Resources" / (name + ".json"))
            << R"({"object": {"name": "Level", "components": [{"type": "TangramLevelController", "enabled": false}]}})";
        auto level = Engine::Resources::LoadTemplate(name);
        EXPECT_TRUE(level) << "the level template was refused";
        if (!level)
            return level;
        auto* controller = level->root().GetComponent<TangramLevelController>();
        // Each sprite is a separate object without a picture, and tests compare it by pointer. The
        // list is not cleared by Build, so position i means level i only for the first Build of a
        // test.
        controller->Sprite = Engine::Sprite::Create(nullptr);
        shapes.push_back(controller->Sprite);
        return level;
    }

    ~MapControllerTest() override {
        if (!assets.empty()) {
            // The runtime goes first, then the cache, and the folder last, so nothing that came
            // from these files is still held when they are deleted.
            runtime.reset();
            Engine::Resources::ClearCache();
            std::filesystem::remove_all(assets);
        }
    }

    /// The buttons' looks as one line per button: L(ocked), S(elected), C(ompleted with send button).
    std::string Looks() const {
        // Besides building the text, each call checks that a button agrees with itself: exactly
        // one of the selected and unselected looks is shown, and a locked button cannot be
        // pressed.
        std::string out;
        for (TangramMapLevelButtonController* b : buttons) {
            const bool lockedShown = b->lockedObjects->activeSelf();
            const bool selectedShown = b->selectedObjects->activeSelf();
            const bool unselectedShown = b->unselectedObjects->activeSelf();
            const bool sendShown = b->sendButton->activeSelf();
            EXPECT_EQ(selectedShown, !unselectedShown) << b->name();
            EXPECT_EQ(b->button->interactable(), !lockedShown) << b->name();
            EXPECT_EQ(lockedShown, b->Locked()) << b->name();
            // The locked look wins over selected, and selected over finished. With four levels and
            // the first one done the line reads "CSLL".
            out += lockedShown ? 'L' : selectedShown ? 'S' : sendShown ? 'C' : '-';
            if (!lockedShown && sendShown && selectedShown)
                out.back() = '*'; // selected and finished: the last level once all are done
        }
        return out;
    }

    void ExpectRobotAt(Vec2 at) const {
        EXPECT_NEAR(RobotAt().x, at.x, 0.5f);
        EXPECT_NEAR(RobotAt().y, at.y, 0.5f);
    }
    /// The robot stands on level i with the path drawn up to it.
    void ExpectRobotOn(int i) const {
        ExpectRobotAt(Station(i));
        // The path has one piece per level, drawn from 0 to 1. With the robot on level 2, pieces
        // 0, 1 and 2 have to be full and the rest empty.
        for (size_t k = 0; k < pieces.size(); ++k)
            EXPECT_NEAR(Drawn(static_cast<int>(k)), static_cast<int>(k) <= i ? 1.0f : 0.0f, 0.001f)
                << "piece " << k;
    }

    TangramMapController* map = nullptr;
    Engine::ScrollView* view = nullptr;
    TangramPlayController* play = nullptr;
    TangramSendController* send = nullptr;
    Orvale::Utilities::SceneManagement::SceneLoader* loader = nullptr;
    std::vector<TangramMapLevelButtonController*> buttons;
    std::vector<std::shared_ptr<Engine::Sprite>> shapes;
    std::filesystem::path assets;
};

TEST_F(MapControllerTest, ButtonStatesAfterEachRefresh) {
    struct Case {
        const char* when;
        int lastUnlocked; // stored before the map opens; −1 leaves the key absent
        int allCompleted;
        const char* looks;
        // The expected position is the index divided by the number of levels, not by the last
        // index: with ten levels, level 5 gives 0.5 and level 9 gives 0.9.
        float scroll;
    } cases[] = {
        {"a fresh install", -1, 0, "SLLLLLLLLL", 0.0f},
        {"after finishing level 0", 1, 0, "CSLLLLLLLL", 0.1f},
        {"halfway", 5, 0, "CCCCCSLLLL", 0.5f},
        {"on the last level", 9, 0, "CCCCCCCCCS", 0.9f},
        {"all finished", 9, 1, "CCCCCCCCC*", 0.9f},
        {"a flag that is not 1 counts as not finished", 9, 2, "CCCCCCCCCS", 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        settings->DeleteAll();
        if (c.lastUnlocked >= 0)
            settings->SetInt(TangramMapController::kLastUnlockedIndexKey, c.lastUnlocked);
        settings->SetInt(TangramMapController::kAllLevelsCompletedKey, c.allCompleted);
        // Build appends to this list, so without clearing it Looks would go on reading the buttons
        // of the map destroyed in the previous case.
        buttons.clear();
        Build(10);
        Show();
        EXPECT_EQ(Looks(), c.looks);
        EXPECT_NEAR(view->horizontalNormalizedPosition(), c.scroll, 0.001f);
        ExpectRobotOn(std::max(c.lastUnlocked, 0));
        for (int i = 0; i < 10; ++i) {
            const bool unlocked = i <= std::max(c.lastUnlocked, 0);
            EXPECT_EQ(buttons[i]->preview->color().r, unlocked ? 1.0f : kLockedGrey.r) << "preview " << i;
        }
        // The map is destroyed and a frame run before the next case, so that two maps do not work
        // on the same settings.
        Engine::Destroy(mapRoot);
        Step();
    }
}

TEST_F(MapControllerTest, ALockedButtonIsNeitherSelectedNorCompleted) {
    Build(3);
    Show();
    TangramMapLevelButtonController* b = buttons[2];
    // In a fresh install of three levels the last one is locked, and a locked button refuses both
    // states. That is why SetCompleted is called again after unlocking.
    b->SetSelected(true);
    b->SetCompleted(true);
    EXPECT_FALSE(b->Selected());
    EXPECT_FALSE(b->Completed());
    EXPECT_FALSE(b->sendButton->activeSelf());
    b->SetLocked(false);
    b->SetCompleted(true);
    EXPECT_TRUE(b->sendButton->activeSelf());
    EXPECT_TRUE(b->button->interactable());
}

TEST_F(MapControllerTest, CompletedLevelRulesAndStoredKeys) {
    struct Case {
        const char* what;
        int before;    // lastUnlockedIndex before
        int finished;  // the level reported
        int after;     // lastUnlockedIndex after
        bool walk;     // needsAnimation set
        int allStored; // stored all-completed flag (0 when absent)
    } cases[] = {
        {"the current level unlocks the next", 0, 0, 1, true, 0},
        {"a level below the current one changes nothing", 3, 1, 3, false, 0},
        {"the last level sets the flag and stays", 9, 9, 9, false, 1},
        {"the last level below the current one (a stored index past the map) still sets the flag", 12, 9, 12,
         false, 1},
        {"an index past the end is refused", 2, 10, 2, false, 0},
        {"a negative index is refused", 2, -1, 2, false, 0},
    };
    Build(10);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with empty settings and with the map's fields set by hand. A key found
        // afterwards was therefore written by this one call, and -1 as the default shows that
        // nothing was written.
        settings->DeleteAll();
        map->lastUnlockedIndex = c.before;
        map->allLevelsCompleted = false;
        map->needsAnimation = false;
        Engine::Log::ClearCapture();
        map->CompletedLevel(c.finished);
        EXPECT_EQ(map->lastUnlockedIndex, c.after);
        EXPECT_EQ(map->needsAnimation, c.walk);
        // The index is stored only when a level was unlocked. Finishing level 0 at index 0 stores
        // 1; finishing level 1 at index 3 leaves the key absent.
        EXPECT_EQ(settings->GetInt(TangramMapController::kLastUnlockedIndexKey, -1), c.walk ? c.after : -1);
        EXPECT_EQ(settings->GetInt(TangramMapController::kAllLevelsCompletedKey, 0), c.allStored);
        EXPECT_EQ(map->allLevelsCompleted, c.allStored == 1);
        const bool refused = c.finished < 0 || c.finished >= 10;
        EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "[TangramMapController]"),
                  refused ? 1 : 0);
    }
}

TEST_F(MapControllerTest, ProgressSurvivesAnAppRestart) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("orvale-map-restart-" + std::to_string(getpid())) / "settings.sqlite3";
    // Removes what an earlier process with the same id may have left, so the store really starts
    // empty.
    std::filesystem::remove_all(file.parent_path());
    {
        auto store = Engine::SettingsStore::Open(file);
        Engine::SettingsStore::SetCurrent(store.get());
        Build(3);
        Show();
        // With three levels the first two calls raise the index to 1 and then 2; the third has no
        // next level to unlock and sets the completed flag instead.
        map->CompletedLevel(0);
        map->CompletedLevel(1);
        map->CompletedLevel(2);
        Step(); // the frame's end commits the changes
        Engine::Destroy(mapRoot);
        Step();
        // The in-memory store becomes current again before the file's store goes out of scope, so
        // the current pointer does not outlive its store.
        Engine::SettingsStore::SetCurrent(settings.get());
    }
    auto reopened = Engine::SettingsStore::Open(file);
    Engine::SettingsStore::SetCurrent(reopened.get());
    EXPECT_EQ(reopened->GetInt(TangramMapController::kLastUnlockedIndexKey, -1), 2);
    EXPECT_EQ(reopened->GetInt(TangramMapController::kAllLevelsCompletedKey, -1), 1);
    buttons.clear();
    Build(3);
    Show();
    EXPECT_EQ(Looks(), "CC*");
    EXPECT_EQ(map->lastUnlockedIndex, 2);
    EXPECT_TRUE(map->allLevelsCompleted);
    Engine::SettingsStore::SetCurrent(settings.get());
    // The store is closed before its folder is removed, and by then it is no longer the current
    // one.
    reopened.reset();
    std::filesystem::remove_all(file.parent_path());
}

TEST_F(MapControllerTest, FinishingTheCurrentLevelWalksTheRobotOnTheNextShowing) {
    Build(4);
    Show();
    ExpectRobotOn(0);
    buttons[0]->OnPlayButton();
    EXPECT_FALSE(mapRoot->activeSelf()) << "the map hides while a level is open";
    EXPECT_TRUE(play->sceneObject().activeSelf());
    ASSERT_NE(play->activeLevel.Get(), nullptr);
    EXPECT_EQ(play->activeLevelIndex, 0);
    map->CompletedLevel(0); // as the play screen reports it
    EXPECT_EQ(Looks(), "SLLL") << "a hidden map shows the progress when it is next shown";

    play->OnNoSendButton(); // declining to send returns to the map
    EXPECT_TRUE(mapRoot->activeSelf());
    EXPECT_EQ(Looks(), "CSLL");
    // The request is used up as soon as the map is shown, while the robot still stands on its old
    // level and the walk is only beginning. The scroll position already belongs to the new level:
    // 1 of 4 gives 0.25.
    EXPECT_FALSE(map->needsAnimation);
    ExpectRobotAt(Station(0));
    EXPECT_NEAR(view->horizontalNormalizedPosition(), 0.25f, 0.001f);
    // Five seconds leave time for the whole walk; afterwards the robot and the drawn path have to
    // match level 1.
    Step(Frames(5));
    ExpectRobotOn(1);

    // Shown again without an unlock: the robot is simply placed.
    mapRoot->SetActive(false);
    mapRoot->SetActive(true);
    ExpectRobotOn(1);
}

TEST_F(MapControllerTest, TheSendButtonOpensTheSendScreenWithThatLevelsShape) {
    // With level 2 as the current one, levels 0 and 1 are finished, so the button used here is one
    // that offers sending.
    settings->SetInt(TangramMapController::kLastUnlockedIndexKey, 2);
    Build(4);
    Show();
    buttons[1]->OnSendButton();
    EXPECT_FALSE(mapRoot->activeSelf());
    EXPECT_TRUE(send->sceneObject().activeSelf());
    EXPECT_FALSE(play->sceneObject().activeSelf()) << "the level is not opened";
    EXPECT_EQ(play->activeLevel.Get(), nullptr);
    EXPECT_EQ(send->previewImage->sprite(), shapes[1]) << "the shape of level 1";
}

TEST_F(MapControllerTest, AButtonThatIsNotTheMapsOrALevelWithoutTemplateLeavesTheMapShowing) {
    Build(3);
    Show();
    TangramMapLevelButtonController* stray =
        Engine::SceneObject::Create("Stray")->AddComponent<TangramMapLevelButtonController>();
    // The stray button knows the map but is not in the map's list, so no level index can be found
    // for it. Playing and sending each log one error.
    stray->tangramMapController = map;
    stray->OnPlayButton();
    stray->OnSendButton();
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "not one of the map's level buttons"), 2);
    // Only level 0 keeps its template. Level 2 is then unlocked by hand, so the missing template
    // and not the lock is what keeps it from opening.
    play->levels.resize(1);
    buttons[2]->SetLocked(false);
    buttons[2]->OnPlayButton();
    EXPECT_TRUE(mapRoot->activeSelf());
    EXPECT_FALSE(play->sceneObject().activeSelf());
}

TEST_F(MapControllerTest, TheBackKeyStartsTheSceneLoader) {
    Build(2);
    Show();
    // A full second passes without the key first, so the failed load counted below can only come
    // from the key press.
    Step(Frames(1));
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "'MainMenu'"), 0)
        << "no load without the key";
    PressKey(Engine::KeyCode::Escape);
    // No scene of that name exists in the test, so the loader's attempt shows as the failed load.
    EXPECT_EQ(Engine::Log::CountContaining(Engine::LogLevel::Error, "'MainMenu' could not be loaded"), 1);
    EXPECT_TRUE(mapRoot->activeSelf()) << "the map stays as it is until the other scene opens";
}

} // namespace
