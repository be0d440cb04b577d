#include "ui_test_support.h"

#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/render/texture.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/camera.h"
#include "engine/ui/ui_toggle.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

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

// A screen built in code for the partial redraws: a cream background over an 800 × 600 screen,
// squares in its four corners, a row of three overlapping squares in the middle, and a scroll view
// of ten tiles (80 wide, 100 apart) seen through a 400-wide viewport near the bottom.
class PartialRedrawTest : public UIFixture {
public:
    PartialRedrawTest() {
        canvas = MakeCanvas();
        SceneObject& root = canvas->sceneObject();
        MakeImage(root, "Background", {0, 0}, {800, 600}, kCream);
        const Vec2 corners[] = {{-330, 230}, {330, 230}, {-330, -120}, {330, -120}};
        for (int i = 0; i < 4; ++i)
            corner[i] = MakeImage(root, "Corner" + std::to_string(i), corners[i], {60, 60}, kOrange);
        for (int i = 0; i < 3; ++i)
            row[i] = MakeImage(root, "Row" + std::to_string(i), {-60.0f + 60 * i, 100}, {100, 100},
                               i == 1 ? kGreen : kHeader);
        UIImage* frame = MakeImage(root, "Scroll", {0, -220}, {400, 100}, kTrack);
        list = frame->sceneObject().AddComponent<ScrollView>();
        UIRect* viewport = MakeRect(frame->sceneObject(), "Viewport", {0, 0}, {0, 0});
        viewport->SetAnchors({0, 0}, {1, 1});
        UIRect* content = MakeRect(viewport->sceneObject(), "Content", {0, 0}, {1000, 100});
        content->SetAnchors({0, 0.5f}, {0, 0.5f});
        content->SetPivot({0, 0.5f});
        for (int i = 0; i < 10; ++i) {
            UIImage* tile = MakeImage(content->sceneObject(), "Tile" + std::to_string(i), {0, 0}, {80, 80}, kWhite);
            tile->uiRect()->SetAnchors({0, 0.5f}, {0, 0.5f});
            tile->uiRect()->SetPivot({0, 0.5f});
            tile->uiRect()->SetAnchoredPosition({10.0f + 100 * i, 0});
        }
        list->SetViewport(viewport);
        list->SetContent(content);
        list->SetVertical(false);
        list->SetMovementType(MovementType::Clamped);
        Step();
        renderer.RenderFrame();
    }

    /// Draws the frame as a partial redraw, then the same list from scratch; the bytes that differ.
    size_t PartialAgainstFull() {
        const std::vector<uint8_t> partial = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
        const SceneRenderer::Stats drawn = renderer.stats();
        renderer.Invalidate();
        const std::vector<uint8_t> fresh = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
        last = drawn;
        size_t differing = partial.size() == fresh.size() ? 0 : std::max(partial.size(), fresh.size());
        for (size_t i = 0; i < std::min(partial.size(), fresh.size()); ++i)
            differing += partial[i] != fresh[i];
        return differing;
    }

    /// The painter-pixel box of a graphic (y down), one pixel more on each side for antialiasing.
    static Rect PainterBox(const Graphic& g, float screenHeight = 600) {
        const Rect s = g.uiRect()->GetScreenRect();
        return Rect::MinMaxRect(s.xMin() - 1, screenHeight - s.yMax() - 1, s.xMax() + 1, screenHeight - s.yMin() + 1);
    }
    static bool Inside(Rect inner, Rect outer) {
        return inner.xMin() >= std::floor(outer.xMin()) && inner.yMin() >= std::floor(outer.yMin()) &&
               inner.xMax() <= std::ceil(outer.xMax()) && inner.yMax() <= std::ceil(outer.yMax());
    }

    SceneRenderer& renderer = SceneRenderer::Shared();
    SceneRenderer::Stats last;
    Canvas* canvas = nullptr;
    UIImage* corner[4] = {};
    UIImage* row[3] = {};
    ScrollView* list = nullptr;
    UIImage* added = nullptr;
};

// Changes far apart are drawn as separate small boxes, changes side by side as one; each time the
// picture is the one a full redraw draws.
TEST_F(PartialRedrawTest, FarApartChangesRedrawSeparateBoxesThatAddUpToAFullRedraw) {
    struct Case {
        const char* what;
        std::function<void(PartialRedrawTest&)> change;
        size_t boxes;
        std::function<std::vector<Rect>(PartialRedrawTest&)> covered; // each box lies inside one of these
    };
    const Case cases[] = {
        {"two far corners change colour",
         [](PartialRedrawTest& t) {
             t.corner[0]->SetColor(kGreen);
             t.corner[3]->SetColor(kHeader);
         },
         2, [](PartialRedrawTest& t) { return std::vector<Rect>{PainterBox(*t.corner[0]), PainterBox(*t.corner[3])}; }},
        {"one corner moves a little, the opposite one changes colour",
         [](PartialRedrawTest& t) {
             t.corner[1]->uiRect()->SetAnchoredPosition(t.corner[1]->uiRect()->anchoredPosition() + Vec2{12, -8});
             t.corner[2]->SetColor(kGreen);
         },
         2,
         [](PartialRedrawTest& t) {
             const Rect now = PainterBox(*t.corner[1]);
             const Rect moved = Rect::MinMaxRect(now.xMin() - 12, now.yMin() - 8, now.xMax(), now.yMax());
             return std::vector<Rect>{moved, PainterBox(*t.corner[2])};
         }},
        {"a corner vanishes and a square appears at the opposite one",
         [](PartialRedrawTest& t) {
             t.added = MakeImage(t.canvas->sceneObject(), "Added", {-330, -120}, {30, 30}, kWhite);
             t.corner[1]->sceneObject().SetActive(false);
         },
         2, [](PartialRedrawTest& t) { return std::vector<Rect>{PainterBox(*t.corner[1]), PainterBox(*t.corner[2])}; }},
        {"all four corners change",
         [](PartialRedrawTest& t) {
             for (UIImage* c : t.corner)
                 c->SetColor(kWhite);
         },
         4,
         [](PartialRedrawTest& t) {
             std::vector<Rect> r;
             for (UIImage* c : t.corner)
                 r.push_back(PainterBox(*c));
             return r;
         }},
        {"two overlapping squares of the row change: one box",
         [](PartialRedrawTest& t) {
             t.row[0]->SetColor(kOrange);
             t.row[1]->SetColor(kOrange);
         },
         1,
         [](PartialRedrawTest& t) {
             const Rect a = PainterBox(*t.row[0]), b = PainterBox(*t.row[1]);
             return std::vector<Rect>{Rect::MinMaxRect(a.xMin(), a.yMin(), b.xMax(), b.yMax())};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t partials = renderer.stats().partialRedraws;
        c.change(*this);
        Step();
        const std::vector<Rect> allowed = c.covered(*this);
        EXPECT_EQ(PartialAgainstFull(), 0u);
        EXPECT_EQ(last.partialRedraws, partials + 1);
        ASSERT_EQ(last.damageBoxes.size(), c.boxes);
        for (const Rect& box : last.damageBoxes) {
            EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), [&](Rect a) { return Inside(box, a); }))
                << "box " << box.x << ", " << box.y << " " << box.width << " × " << box.height;
            for (const Rect& other : last.damageBoxes) {
                if (&other != &box) {
                    EXPECT_FALSE(box.Overlaps(other)) << "the boxes are disjoint";
                }
            }
        }
        // The union box stays the box around all of them.
        for (const Rect& box : last.damageBoxes)
            EXPECT_TRUE(Inside(box, last.lastDamage));
        // Back to the start for the next row (drawn as a change of its own).
        for (UIImage* k : corner) {
            k->SetColor(kOrange);
            k->sceneObject().SetActive(true);
        }
        corner[1]->uiRect()->SetAnchoredPosition({330, 230});
        row[0]->SetColor(kHeader);
        row[1]->SetColor(kGreen);
        if (added) {
            Destroy(&added->sceneObject());
            added = nullptr;
        }
        Step();
        EXPECT_EQ(PartialAgainstFull(), 0u);
    }
}

// A graphic that changes its place in the drawing order costs only where it overlaps the graphics
// it changed places with; one that overlaps none of them costs nothing.
TEST_F(PartialRedrawTest, ADrawOrderChangeRedrawsOnlyWhereTheMovedGraphicOverlapsOthers) {
    // The middle square goes on top of its two neighbours: only the strips it shares with them
    // change (it overlaps each by 40 px).
    row[0]->transform().SetAsLastSibling();
    Step();
    EXPECT_EQ(PartialAgainstFull(), 0u);
    EXPECT_EQ(last.partialRedraws, 1u);
    EXPECT_EQ(last.fullRedraws, 1u);
    ASSERT_FALSE(last.damageBoxes.empty());
    float area = 0;
    for (const Rect& box : last.damageBoxes) {
        EXPECT_TRUE(Inside(box, PainterBox(*row[0])));
        area += box.width * box.height;
    }
    EXPECT_LE(area, 44 * 102) << "only its overlap with the square it went over";

    // A corner square goes on top of everything: it overlaps only the background, which stays below.
    const uint64_t reused = renderer.stats().reused;
    corner[2]->transform().SetAsLastSibling();
    Step();
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().reused, reused + 1);

    // The corner goes below the background: its whole square changes (it is now hidden).
    corner[2]->transform().SetAsFirstSibling();
    Step();
    EXPECT_EQ(PartialAgainstFull(), 0u);
    ASSERT_EQ(last.damageBoxes.size(), 1u);
    EXPECT_TRUE(Inside(last.damageBoxes[0], PainterBox(*corner[2])));
    EXPECT_TRUE(NearBytes(renderer.frame()->GetPixel(70, 420), kCream, 3));

    // The middle square of the row goes on top of both neighbours (two strips 20 px apart: one
    // box) while a far corner changes colour (a second box).
    row[1]->transform().SetAsLastSibling();
    corner[1]->SetColor(kWhite);
    Step();
    EXPECT_EQ(PartialAgainstFull(), 0u);
    EXPECT_EQ(last.damageBoxes.size(), 2u);
}

// Content a scroll view's viewport cuts away entirely builds no draw commands; content it cuts
// partly is drawn up to the viewport's edge. Without clipping, all of it is drawn.
TEST_F(PartialRedrawTest, ContentOutsideAScrollViewsViewportBuildsNoCommands) {
    // Background, 4 corners, 3 row squares, the scroll frame, then tiles 0..3 (x 10..390 of 400).
    constexpr size_t kFixed = 9;
    EXPECT_EQ(renderer.stats().commands, kFixed + 4);

    struct Case {
        float position; // the list's normalised position (600 units to scroll)
        size_t tiles;   // tiles seen at least in part
    };
    const Case cases[] = {{0.5f, 4}, {50.0f / 600, 5}, {1, 4}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        list->SetHorizontalNormalizedPosition(c.position);
        Step();
        EXPECT_EQ(PartialAgainstFull(), 0u);
        EXPECT_EQ(last.commands, kFixed + c.tiles);
    }
    // At 50 units the first tile is cut at the viewport's left edge (screen x 200): its last 40
    // units still show, white against the track.
    list->SetHorizontalNormalizedPosition(50.0f / 600);
    Step();
    const RenderTexture& frame = renderer.RenderFrame();
    EXPECT_TRUE(NearBytes(frame.GetPixel(220, 520), kWhite, 3));
    EXPECT_TRUE(NearBytes(frame.GetPixel(198, 520), kCream, 3));

    list->SetClipContent(false);
    Step();
    renderer.RenderFrame();
    EXPECT_EQ(renderer.stats().commands, kFixed + 10);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
}

// A long line is stroked only along the stretch that reaches the picture (the map's route past
// all its cards): what the screen shows of a see-through zigzag that runs far off both sides and
// crosses itself on screen, with sharp and round joins, is what a camera draws of the whole line.
TEST_F(PartialRedrawTest, ALongLineLooksTheSameStrokedOnlyWhereItIsSeen) {
    struct Case {
        const char* what;
        LineJoin join;
        LineCap cap;
    };
    const Case cases[] = {{"round joins", LineJoin::Round, LineCap::Round},
                          {"sharp joins", LineJoin::Miter, LineCap::Square},
                          {"bevelled joins", LineJoin::Bevel, LineCap::Butt}};
    UIRect* r = MakeRect(canvas->sceneObject(), "Route", {0, 0}, {0, 0});
    auto* line = r->sceneObject().AddComponent<UIPolyline>();
    line->SetColor(ColorRGBA{1, 1, 1, 0.6f});
    line->SetLineThickness(18);
    line->points.push_back({});
    std::vector<Vec2>& zigzag = line->points[0].positions;
    for (int i = 0; i <= 40; ++i) // from 3000 px left of the screen to 3000 px right of it
        zigzag.push_back({-3000.0f + 150 * i, i % 2 ? 120.0f : -60.0f});
    for (int i = 0; i <= 40; ++i) // and back, lower, crossing the first pass
        zigzag.push_back({3000.0f - 150 * i, i % 2 ? -140.0f : 40.0f});
    auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    auto target = std::make_shared<RenderTexture>(800, 600);
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor(renderer.defaultBackground);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line->SetLineJoin(c.join);
        line->SetLineCap(c.cap);
        line->ForceMeshUpdate();
        Step();
        const std::vector<uint8_t> seen = renderer.RenderFrame().ReadPixels(TextureFormat::RGBA32);
        ASSERT_TRUE(camera->Render());
        const std::vector<uint8_t> whole = target->ReadPixels(TextureFormat::RGBA32);
        ASSERT_EQ(seen.size(), whole.size());
        size_t differing = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            differing += seen[i] != whole[i];
        EXPECT_EQ(differing, 0u);
        // A partial redraw of a box the line crosses draws the same too.
        const uint64_t partials = renderer.stats().partialRedraws;
        const ColorRGBA next = c.join == LineJoin::Round ? kWhite : c.join == LineJoin::Miter ? kOrange : kHeader;
        corner[0]->SetColor(next);
        row[1]->SetColor(next);
        Step();
        EXPECT_EQ(PartialAgainstFull(), 0u);
        EXPECT_EQ(last.partialRedraws, partials + 1);
    }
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
