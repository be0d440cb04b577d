#include "ui_test_support.h"

#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/render/texture.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_toggle.h"

#include <filesystem>

using namespace Engine;
using namespace Engine::UITest;

namespace {

class SceneRendererTest : public UIFixture {
public:
    SceneRendererTest() {
        display().SetResolution({1280, 800});
        Resources::SetAssetRoot(ORVALE_ASSET_DIR);
    }

    bool OpenDemo() {
        std::string error;
        auto scene =
            Data::LoadSceneFile(std::filesystem::path(ORVALE_ASSET_DIR) / "scenes" / "UiDemo.json", error);
        EXPECT_TRUE(scene) << error;
        if (!scene)
            return false;
        runtime->OpenScene(std::move(scene), SceneLoadMode::Single);
        Step(2);
        return true;
    }

    /// The picture's colour at (x, y) from the top-left.
    static ColorRGBA At(const RenderTexture& frame, int x, int y) { return frame.GetPixel(x, y); }

    /// How many pixels of a box differ from `background` by more than a little.
    static int Marked(const RenderTexture& frame, Rect box, ColorRGBA background) {
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x)
                if (!NearBytes(frame.GetPixel(x, y), background, 40))
                    ++n;
        return n;
    }

    SceneRenderer& renderer = SceneRenderer::Shared();
};

const ColorRGBA kCream = ColorRGBA::FromBytes(0xFF, 0xF3, 0xE0);
const ColorRGBA kHeader = ColorRGBA::FromBytes(0x3D, 0x5A, 0x80);
const ColorRGBA kWhite = ColorRGBA::White();
const ColorRGBA kOrange = ColorRGBA::FromBytes(0xEE, 0x6C, 0x4D);
const ColorRGBA kGreen = ColorRGBA::FromBytes(0x5B, 0x8E, 0x7D);
const ColorRGBA kTrack = ColorRGBA::FromBytes(0xEA, 0xDB, 0xC8);

TEST_F(SceneRendererTest, TheDemoSceneDrawsWhereItsLayoutSays) {
    ASSERT_TRUE(OpenDemo());
    const std::filesystem::path png = std::filesystem::path(ORVALE_BINARY_DIR) / "ui-demo.png";
    ASSERT_TRUE(renderer.SaveScreenshot(png));
    EXPECT_GT(std::filesystem::file_size(png), 10000u);
    const RenderTexture& frame = *renderer.frame();
    ASSERT_EQ(frame.width(), 1280);
    ASSERT_EQ(frame.height(), 800);
    struct Probe {
        const char* what;
        int x, y;
        ColorRGBA color;
    };
    const Probe probes[] = {
        {"the header band", 640, 8, kHeader},
        {"the background between the header and the cards", 620, 130, kCream},
        {"the level card's inside", 60, 640, kWhite},
        {"the board's inside", 660, 640, kWhite},
        {"the play button's face, left of its label", 230, 488, kOrange},
        {"the toggle's box, in its corner", 226, 566, kGreen},
        {"the toggle's tick", 248, 590, kWhite},
        {"the polyline's first segment (A1 to B3)", 803, 520, kOrange},
        {"the scroll view's track, left of the clipped list", 46, 734, kTrack},
        {"the background below the scroll view", 640, 796, kCream},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(NearBytes(At(frame, p.x, p.y), p.color, 6))
            << "found #" << At(frame, p.x, p.y).ToHexRGBA();
    }
    // Text is drawn: the title and the Arabic title mark the header; the tile numbers their tiles.
    EXPECT_GT(Marked(frame, {48, 20, 360, 72}, kHeader), 1500);
    EXPECT_GT(Marked(frame, {900, 20, 330, 72}, kHeader), 1000);
    EXPECT_EQ(Marked(frame, {560, 20, 200, 72}, kHeader), 0);
    // The list is clipped to the viewport (x 50..1230): tile 2 starts left of it and is cut there.
    EXPECT_TRUE(NearBytes(At(frame, 49, 734), kTrack, 6));
    EXPECT_TRUE(NearBytes(At(frame, 52, 705), kGreen, 6));
    EXPECT_TRUE(NearBytes(At(frame, 1231, 734), kTrack, 6));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
}

TEST_F(SceneRendererTest, TheShineLightsThePicturesShapeOnly) {
    ASSERT_TRUE(OpenDemo());
    auto* shine = runtime->FindObject("Picture")->GetComponent<ShineEffect>();
    ASSERT_NE(shine, nullptr);
    shine->SetEnabled(false);
    const std::vector<uint8_t> plain = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    shine->SetEnabled(true);
    const std::vector<uint8_t> lit = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    // Over the picture's box (x 180..380, y 224..424 from the top), pixels of the card stay white
    // and pixels of the pieces under the band get lighter.
    int lighter = 0, cardChanged = 0;
    for (int y = 224; y < 424; ++y)
        for (int x = 180; x < 380; ++x) {
            const size_t i = (static_cast<size_t>(y) * 1280 + x) * 4;
            const bool card = plain[i] == 255 && plain[i + 1] == 255 && plain[i + 2] == 255;
            const int before = plain[i] + plain[i + 1] + plain[i + 2];
            const int after = lit[i] + lit[i + 1] + lit[i + 2];
            if (card && after != before)
                ++cardChanged;
            if (!card && after > before + 30)
                ++lighter;
        }
    EXPECT_EQ(cardChanged, 0);
    EXPECT_GT(lighter, 1000);
}

// A full redraw skips what lies wholly off the picture (a scrolled-away map card): the picture is
// the one drawn without it, and one command fewer is painted.
TEST_F(SceneRendererTest, AFullRedrawSkipsAGraphicWhollyOffThePicture) {
    ASSERT_TRUE(OpenDemo());
    renderer.SetAlwaysRedraw(true);
    SceneObject* picture = runtime->FindObject("Picture");
    ASSERT_NE(picture, nullptr);
    auto* rect = picture->GetComponent<UIRect>();
    ASSERT_NE(rect, nullptr);
    const size_t onScreen = (renderer.RenderFrame(), renderer.stats().painted);
    EXPECT_EQ(onScreen, renderer.stats().commands);

    picture->SetActive(false);
    const std::vector<uint8_t> without = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    const size_t paintedWithout = renderer.stats().painted;
    picture->SetActive(true);
    rect->SetAnchoredPosition(rect->anchoredPosition() + Vec2{5000, 0});
    runtime->Frame(1.0 / 60);
    const std::vector<uint8_t> away = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    EXPECT_GT(renderer.stats().commands, renderer.stats().painted) << "the moved picture's commands are kept";
    EXPECT_EQ(renderer.stats().painted, paintedWithout);
    EXPECT_TRUE(away == without);
    renderer.SetAlwaysRedraw(false);
}

TEST_F(SceneRendererTest, AnUnchangedFrameIsReusedAndAChangeRedrawsItsBox) {
    ASSERT_TRUE(OpenDemo());
    renderer.RenderFrame();
    const auto full = renderer.stats().fullRedraws;
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().reused, 1u);
    EXPECT_EQ(renderer.stats().fullRedraws, full);

    // The toggle turns off: only the box around its tick is drawn again.
    auto* toggle = runtime->FindObject("MusicToggle")->GetComponent<UIToggle>();
    toggle->SetIsOn(false);
    const RenderTexture& partial = renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().partialRedraws, 1u);
    const Rect damage = renderer.stats().lastDamage;
    EXPECT_LT(damage.width * damage.height, 80 * 80);
    EXPECT_TRUE(NearBytes(partial.GetPixel(248, 583), kGreen, 6));
    const std::vector<uint8_t> kept = partial.ReadPixels(TextureFormat::RGBA32);

    // The picture a partial redraw leaves is the one a full redraw draws.
    renderer.Invalidate();
    const std::vector<uint8_t> fresh = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
    ASSERT_EQ(kept.size(), fresh.size());
    size_t differing = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        differing += kept[i] != fresh[i];
    EXPECT_EQ(differing, 0u);

    // Moving a tween-like value (the shine) and scrolling the list are both seen.
    runtime->FindObject("Picture")->GetComponent<ShineEffect>()->SetLocation(0.8f);
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().partialRedraws, 2u);
    runtime->FindObject("Levels")->GetComponent<ScrollView>()->SetHorizontalNormalizedPosition(1);
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().partialRedraws, 3u);
    // A label's text change is seen too.
    runtime->FindObject("Subtitle")->GetComponent<TextLabel>()->SetText("Level 4");
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().partialRedraws, 4u);
    // A new screen size draws everything again.
    display().SetResolution({1024, 768});
    const RenderTexture& resized = renderer.RenderFrame();
    EXPECT_EQ(resized.width(), 1024);
    EXPECT_EQ(renderer.stats().fullRedraws, full + 2);
}

TEST_F(SceneRendererTest, TheDemoReactsToAPress) {
    ASSERT_TRUE(OpenDemo());
    auto* toggle = runtime->FindObject("MusicToggle")->GetComponent<UIToggle>();
    ASSERT_TRUE(toggle->isOn());
    // The toggle's box is at (226..282, 560..616) from the top: (254, 212) from the bottom.
    Tap({254, 212});
    EXPECT_FALSE(toggle->isOn());
    // Dragging the level list scrolls it.
    auto* list = runtime->FindObject("Levels")->GetComponent<ScrollView>();
    const float before = list->horizontalNormalizedPosition();
    Input::FeedPointerDown(0, {600, 66});
    Step();
    for (int i = 1; i <= 5; ++i) {
        Input::FeedPointerMove(0, {600.0f - 30 * i, 66});
        Step();
    }
    Input::FeedPointerUp(0, {450, 66});
    Step();
    EXPECT_GT(list->horizontalNormalizedPosition(), before);
}

} // namespace
