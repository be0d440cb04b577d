/*
 * Tests when and how often a scene loader opens its scene, the main menu's one-time popup, and the
 * setting that decides whether the back button leaves the app. The loader tests write a small
 * scene with one Marker object and count the markers in the open scenes to see how many loads have
 * finished. Loading takes some frames, so each check comes after a few Steps.
 */
#include "app/back_button_leaves_app.h"
#include "app/main_menu_controller.h"
#include "app/scene_loader.h"

#include "app_fixture.h"
#include "engine/input/input.h"

using namespace Engine;
using Orvale::Utilities::SceneManagement::LoadOn;
using Orvale::Utilities::SceneManagement::SceneLoader;

namespace {

class SceneLoaderTest : public AppTest {
protected:
    void SetUp() override {
        WriteFile("scenes/Target.json", R"({"name": "Target", "objects": [{"name": "Marker"}]})");
    }
    SceneLoader* MakeLoader(LoadOn loadOn, float delay, SceneLoadMode mode = SceneLoadMode::Single) {
        auto* object = SceneObject::Create("loader");
        // The loader may start as soon as it becomes active, so scene, delay and mode have to be
        // in place first.
        object->SetActive(false);
        auto* loader = object->AddComponent<SceneLoader>();
        loader->sceneName = "Target";
        loader->delay = delay;
        loader->loadOn = loadOn;
        loader->mode = mode;
        object->SetActive(true);
        return loader;
    }
    int MarkersOpen() {
        int n = 0;
        for (Scene* s : runtime->loadedScenes())
            for (auto& root : s->roots())
                n += root->name == "Marker";
        return n;
    }
};

TEST_F(SceneLoaderTest, ManualLoaderOpensItsSceneTheDelayAfterLoad) {
    // Additive mode leaves the loader's own scene open while the target is added.
    SceneLoader* loader = MakeLoader(LoadOn::Manual, 2, SceneLoadMode::Additive);
    // Half a second without a call shows that a manual loader does not start by itself.
    Step(30);
    EXPECT_EQ(MarkersOpen(), 0);
    loader->Load();
    Step(119); // 1.98 s
    EXPECT_EQ(MarkersOpen(), 0);
    // That makes 122 frames, about 2.03 s: the 2 s delay plus a little time for the load itself.
    Step(3);
    EXPECT_EQ(MarkersOpen(), 1);
}

TEST_F(SceneLoaderTest, TwoLoadsInAdditiveModeOpenTheSceneTwice) {
    // Additive mode lets both copies stay open, so the count shows that the second call was
    // neither dropped nor merged with the first.
    SceneLoader* loader = MakeLoader(LoadOn::Manual, 0, SceneLoadMode::Additive);
    loader->Load();
    loader->Load();
    Step(4);
    EXPECT_EQ(MarkersOpen(), 2);
}

TEST_F(SceneLoaderTest, AutomaticStartsByLoadOn) {
    struct Case {
        LoadOn loadOn;
        int opened;
    };
    for (Case c : {Case{LoadOn::Manual, 0}, Case{LoadOn::OnCreation, 1}, Case{LoadOn::BeforeFirstFrame, 1},
                   Case{LoadOn::WhenEnabled, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.loadOn));
        MakeLoader(c.loadOn, 0, SceneLoadMode::Additive);
        Step(4);
        EXPECT_EQ(MarkersOpen(), c.opened);
        // The expected counts are totals, so the opened scene is closed before the next case
        // starts.
        for (Scene* s : runtime->loadedScenes())
            if (s->name() == "Target")
                runtime->CloseScene(s);
    }
}

TEST_F(SceneLoaderTest, EachEnablingOfAWhenEnabledLoaderLoadsOnce) {
    SceneLoader* loader = MakeLoader(LoadOn::WhenEnabled, 0, SceneLoadMode::Additive);
    // The first load comes from the activation in MakeLoader, the second from the switch off and
    // on below.
    Step(3);
    loader->SetEnabled(false);
    loader->SetEnabled(true);
    Step(3);
    EXPECT_EQ(MarkersOpen(), 2);
}

TEST_F(SceneLoaderTest, LoadedEventCarriesTheScene) {
    SceneLoader* loader = MakeLoader(LoadOn::Manual, 0, SceneLoadMode::Additive);
    Scene* seen = nullptr;
    loader->onSceneLoaded.AddListener([&](Scene* s) { seen = s; });
    loader->Load();
    Step(4);
    // Stops the test here if the event never came, since the next line reads through the pointer.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name(), "Target");
}

TEST_F(SceneLoaderTest, MainMenuShowsItsPopupOnlyOnTheFirstCreation) {
    // Both rounds share one settings store, so the second menu finds what the first one saved, as
    // a second start of the app would.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto* popup = SceneObject::Create("popup");
        popup->SetActive(false);
        auto* menuObject = SceneObject::Create("menu");
        menuObject->SetActive(false);
        auto* menu = menuObject->AddComponent<MainMenuController>();
        menu->infoPopup = Ref<SceneObject>(popup);
        menuObject->SetActive(true);
        EXPECT_EQ(popup->activeSelf(), start == 0);
        // The field holds what was stored when the menu was created: still false in the first
        // round, although the setting itself is already 1 by then.
        EXPECT_EQ(menu->infoPopupShownOnce, start == 1);
        EXPECT_EQ(settings->GetInt("MainMenuController.infoPopupShownOnce", 0), 1);
    }
}

} // namespace

namespace {

class BackButtonLeavesAppTest : public AppTest {};

TEST_F(BackButtonLeavesAppTest, ItSetsTheGlobalSettingBeforeItsFirstFrameAndTheSettingOutlivesItsScene) {
    // Starts from the opposite value, so that the change to false can be seen.
    Engine::Input::SetBackButtonLeavesApp(true);
    auto* map = Engine::SceneObject::Create("map")->AddComponent<BackButtonLeavesApp>();
    EXPECT_FALSE(map->defaultSceneBehaviour) << "false by default: the back key reaches the app";
    EXPECT_TRUE(Engine::Input::backButtonLeavesApp()) << "nothing happens before the first frame";
    Step();
    EXPECT_FALSE(Engine::Input::backButtonLeavesApp());

    WriteFile("scenes/Menu.json", R"({"name": "Menu", "objects": [{"name": "leaves", "components": [
        {"type": "BackButtonLeavesApp", "fields": {"defaultSceneBehaviour": true}}]}]})");
    WriteFile("scenes/Plain.json", R"({"name": "Plain", "objects": []})");
    // Single mode closes the scene with the first component; the setting is global and must not go
    // back with it.
    runtime->LoadSceneAsync("Plain", Engine::SceneLoadMode::Single);
    Step(3);
    EXPECT_FALSE(Engine::Input::backButtonLeavesApp()) << "a scene without one keeps the last setting";
    runtime->LoadSceneAsync("Menu", Engine::SceneLoadMode::Single);
    Step(3);
    EXPECT_TRUE(Engine::Input::backButtonLeavesApp());
    // The setting is static and outlasts this test, so it is left at true, the value the test
    // began with.
    Engine::Input::SetBackButtonLeavesApp(true);
}

} // namespace
