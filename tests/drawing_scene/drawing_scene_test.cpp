// The shipped drawing scene, opened as the app opens it, on the four screen shapes it must look
// finished on: the grid points are big enough for a child's finger, every control of the board,
// of both slot panels and of the popup lies on the screen and none covers another, and the lines
// are wired the way the board draws them.

#include "drawing/draw_controller.h"
#include "drawing/draw_popup_controller.h"
#include "drawing/line/line_wrapper.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"
#include "tweens/tween_line_segment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Rect;

template <class T>
T* InParents(Engine::SceneObject* o) {
    for (; o; o = o->parent())
        if (T* t = o->GetComponent<T>())
            return t;
    return nullptr;
}

class DrawingSceneTest : public ::testing::Test {
protected:
    void Open(Engine::Vec2i size) {
        platform.display.SetResolution(size);
        Engine::Log::SetEchoToStderr(false);
        Engine::Resources::SetAssetRoot(ORVALE_ASSET_DIR);
        settings = Engine::SettingsStore::OpenInMemory();
        Engine::SettingsStore::SetCurrent(settings.get());
        Engine::Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Runtime::SetCurrent(runtime.get());
        Engine::Input::Install(*runtime);
        Engine::Audio::InstallHeadless(*runtime);
        Engine::Data::Install(*runtime);
        std::string error;
        auto scene = Engine::Data::LoadSceneFile(std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / "Drawing.json",
                                                 error);
        ASSERT_TRUE(scene) << error;
        runtime->OpenScene(std::move(scene), Engine::SceneLoadMode::Single);
        Step(2);
        auto boards = runtime->FindComponents<DrawController>();
        ASSERT_EQ(boards.size(), 1u);
        board = boards[0];
    }
    ~DrawingSceneTest() override {
        runtime.reset();
        Engine::Runtime::SetCurrent(nullptr);
        Engine::Input::Reset();
        Engine::SettingsStore::SetCurrent(nullptr);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60);
    }

    /// Screen rectangles of the running buttons and labels, by object name.
    struct Placed {
        std::string name;
        Rect rect;
        bool isButton;
    };
    std::vector<Placed> Controls() const {
        std::vector<Placed> out;
        for (auto* b : runtime->FindComponents<Engine::UIButton>())
            if (b->isActiveAndEnabled())
                out.push_back({b->sceneObject().name, b->GetComponent<Engine::UIRect>()->GetScreenRect(), true});
        // The export card's labels are on a canvas of their own, under the board's opaque background.
        for (auto* t : runtime->FindComponents<Engine::TextLabel>())
            if (t->isActiveAndEnabled() && !t->sceneObject().IsDestroyPending() &&
                !InParents<Engine::UIButton>(&t->sceneObject()) &&
                InParents<Engine::Canvas>(&t->sceneObject())->rootCanvas()->sceneObject().name == "Canvas")
                out.push_back({t->sceneObject().name, t->GetComponent<Engine::UIRect>()->GetScreenRect(), false});
        return out;
    }

    /// Every control on the screen; no two buttons overlap, nor a label and a button.
    void ExpectTidy(const std::string& what, Engine::Vec2i size, bool popup = false) const {
        SCOPED_TRACE(what);
        const Rect screen{0, 0, float(size.x), float(size.y)};
        auto controls = Controls();
        ASSERT_FALSE(controls.empty());
        for (const Placed& c : controls) {
            if (c.rect.xMin() < screen.xMin() - 0.5f || c.rect.yMin() < screen.yMin() - 0.5f ||
                c.rect.xMax() > screen.xMax() + 0.5f || c.rect.yMax() > screen.yMax() + 0.5f)
                ADD_FAILURE() << c.name << " runs off the screen";
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Placed &a = controls[i], &b = controls[j];
                if (!a.isButton && !b.isButton)
                    continue;
                // Behind a popup the board's controls may lie under the panel: only the popup's own count.
                if (popup && !(IsOnPopup(a.name) && IsOnPopup(b.name)))
                    continue;
                EXPECT_FALSE(a.rect.Overlaps(b.rect)) << a.name << " and " << b.name << " overlap";
            }
    }
    static bool IsOnPopup(const std::string& name) {
        return name == "OkButton" || name == "CancelButton" || name == "Title" || name == "Description";
    }

    Engine::TestPlatform platform;
    std::unique_ptr<Engine::SettingsStore> settings;
    std::unique_ptr<Engine::Runtime> runtime;
    DrawController* board = nullptr;
};

const Engine::Vec2i kScreens[] = {{1024, 768}, {1280, 800}, {1280, 720}, {1600, 800}};

TEST_F(DrawingSceneTest, OnEveryScreenShapeThePointsAreBigAndNoControlCoversAnother) {
    for (Engine::Vec2i size : kScreens) {
        const std::string shape = std::to_string(size.x) + " x " + std::to_string(size.y);
        SCOPED_TRACE(shape);
        Open(size);
        ASSERT_EQ(board->drawButtons.size(), 25u);
        auto* canvas = InParents<Engine::Canvas>(&board->drawButtons[0]->sceneObject());
        const float units = 1 / canvas->rootCanvas()->scaleFactor();
        for (const auto& b : board->drawButtons) {
            const Rect r = b->GetComponent<Engine::UIRect>()->GetScreenRect();
            EXPECT_GE(r.width * units, 96 - 0.01f) << b->sceneObject().name;
            EXPECT_GE(r.height * units, 96 - 0.01f) << b->sceneObject().name;
        }
        // A few moves, so the move list holds labels too.
        for (int i : {0, 12, 24, 4})
            board->OnDrawButtonPressed(board->drawButtons[size_t(i)].Get());
        Step(30);
        ExpectTidy("board", size);
        board->OnShowSaveButtonPressed();
        Step();
        ExpectTidy("save panel", size);
        board->OnShowLoadButtonPressed();
        Step();
        ExpectTidy("load panel", size);
        board->OnSaveOrLoadCloseButtonPressed();
        board->ShowDialog(board->warningDialogTitleKey, board->overwriteDialogMessageKey, true, true);
        Step();
        ExpectTidy("popup", size, true);
        runtime.reset();
    }
}

TEST_F(DrawingSceneTest, TheGridIsRowMajorWithRowOneOnTopAndTheLinesShareItsSpace) {
    Open({1280, 800});
    auto at = [&](int x, int y) { return board->drawButtons[size_t(x + 5 * y)]->transform().localPosition; };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE("point " + std::string(1, char('A' + x)) + std::to_string(y + 1));
            EXPECT_EQ(board->drawButtons[size_t(x + 5 * y)]->sceneObject().name,
                      std::string(1, char('A' + x)) + std::to_string(y + 1));
            if (x > 0) {
                EXPECT_GT(at(x, y).x, at(x - 1, y).x) << "columns run left to right";
            }
            if (y > 0) {
                EXPECT_LT(at(x, y).y, at(x, y - 1).y) << "rows run top to bottom";
            }
        }
    // The board appends the buttons' local positions to the main line, so both share one parent.
    EXPECT_EQ(board->mainLineDrawer->sceneObject().parent(), board->drawButtons[0]->sceneObject().parent());
    // The effect line is its own object, a two-point line growing its point 1 in the same space.
    Tweens::TweenLineSegment* effect = board->tweenLineEffect.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(&effect->sceneObject(), &board->mainLineDrawer->sceneObject());
    EXPECT_EQ(effect->sceneObject().parent(), board->drawButtons[0]->sceneObject().parent());
    EXPECT_EQ(effect->index, 1);
    auto* effectLine = effect->GetComponent<LineWrapper>();
    ASSERT_NE(effectLine, nullptr);
    EXPECT_EQ(effectLine->Count(), 2);
    EXPECT_FALSE(effect->sceneObject().activeSelf()) << "it shows only while a segment grows";
    EXPECT_EQ(board->saveSlotButtons.size(), 16u);
    EXPECT_EQ(board->loadSlotButtons.size(), 16u);
}

TEST_F(DrawingSceneTest, ThePopupsMessageTakesTheRoomOfAHiddenTitleOrPreview) {
    Open({1280, 800});
    DrawPopupController* popup = board->drawPopupController.Get();
    ASSERT_NE(popup, nullptr);
    auto screen = [](Engine::Component* part) { return part->GetComponent<Engine::UIRect>()->GetScreenRect(); };
    const float okTop = screen(popup->cancelButton.Get()).yMax();
    const Rect home = screen(popup->description.Get()); // where scene data puts the message
    struct Row {
        const char* what;
        std::string title;
        bool preview;
    };
    const Row rows[] = {
        {"a question with its title and no preview", board->warningDialogTitleKey, false},
        {"the export question: no title, the preview", "", true},
        {"a notice with neither", "", false},
        {"the export question again", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        board->ShowDialog(row.title, board->overwriteDialogMessageKey, true, row.preview);
        Step();
        const Rect message = screen(popup->description.Get());
        const Rect title = screen(popup->title.Get());
        const Rect preview = screen(popup->preview.Get());
        // Screen rectangles have y up: the message grows up over a hidden title and down over a
        // hidden preview, and otherwise keeps the edge scene data gave it.
        EXPECT_NEAR(message.yMax(), row.title.empty() ? title.yMax() : home.yMax(), 0.5f);
        EXPECT_NEAR(message.yMin(), row.preview ? home.yMin() : preview.yMin(), 0.5f);
        EXPECT_NEAR(message.center().x, home.center().x, 0.5f);
        EXPECT_GE(message.yMin(), okTop - 0.5f) << "the message reaches into the buttons";
        board->OnDialogCloseButtonPressed();
        Step();
    }
}

} // namespace
