#include "ui_test_support.h"

#include "engine/input/screen_to_world.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite_display.h"

using namespace Engine;
using namespace Engine::UITest;

namespace {

class CameraTest : public UIFixture {
public:
    /// A sprite of one colour, `pixels` wide and high, at 100 pixels per unit.
    static std::shared_ptr<Sprite> Solid(ColorRGBA color, int pixels) {
        auto t = std::make_shared<Texture>(pixels, pixels);
        t->Fill(color);
        return Sprite::Create(t);
    }

    /// A camera rendering into a new `w` × `h` texture, showing 1 world unit above and below its centre.
    static Camera* MakeCamera(int w, int h, ColorRGBA background) {
        SceneObject* o = SceneObject::Create("Camera");
        auto* cam = o->AddComponent<Camera>();
        cam->SetTargetTexture(std::make_shared<RenderTexture>(w, h));
        cam->SetOrthographicSize(1);
        cam->SetBackgroundColor(background);
        return cam;
    }

    static SpriteDisplay* MakeDisplay(const std::string& name, std::shared_ptr<Sprite> sprite, Vec3 at,
                                      int order = 0) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.localPosition = at;
        auto* d = o->AddComponent<SpriteDisplay>();
        d->SetSprite(std::move(sprite));
        d->SetSortingOrder(order);
        return d;
    }
};

TEST_F(CameraTest, RendersOnDemandAndReadsBackInBothFormats) {
    const ColorRGBA sky = ColorRGBA::FromBytes(20, 40, 200);
    Camera* cam = MakeCamera(64, 32, sky);
    // A 1 × 1 unit red square at the world origin: 16 × 16 pixels at the view's centre.
    MakeDisplay("Square", Solid(ColorRGBA::Red(), 100), {0, 0, 0});
    ASSERT_TRUE(cam->Render());
    struct Case {
        TextureFormat format;
        int bytesPerPixel;
    };
    for (const Case& c : {Case{TextureFormat::RGB24, 3}, Case{TextureFormat::RGBA32, 4}}) {
        SCOPED_TRACE(c.bytesPerPixel);
        const std::vector<uint8_t> px = cam->ReadPixels(c.format);
        ASSERT_EQ(px.size(), static_cast<size_t>(64 * 32 * c.bytesPerPixel));
        auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + x) * c.bytesPerPixel]; };
        EXPECT_EQ(at(32, 16)[0], 255); // the square
        EXPECT_EQ(at(32, 16)[1], 0);
        EXPECT_EQ(at(2, 2)[0], 20); // the background
        EXPECT_EQ(at(2, 2)[1], 40);
        EXPECT_EQ(at(2, 2)[2], 200);
        EXPECT_EQ(at(23, 16)[2], 200); // just left of the square (x 24..40)
        EXPECT_EQ(at(24, 16)[0], 255);
        if (c.bytesPerPixel == 4) {
            EXPECT_EQ(at(2, 2)[3], 255);
        }
    }
    // A camera without a target refuses.
    auto* screenCam = SceneObject::Create("Screen")->AddComponent<Camera>();
    EXPECT_FALSE(screenCam->Render());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no target texture"), 1);
}

TEST_F(CameraTest, SortingOrderFlipsAndCanvasesOnTop) {
    Camera* cam = MakeCamera(80, 60, ColorRGBA::Black());
    // The canvas is laid out for the 800 × 600 screen; the camera shows it at a tenth.
    Canvas* canvas = MakeCanvas("Canvas", false);
    MakeImage(canvas->sceneObject(), "Corner", {-300, 200}, {200, 200},
              ColorRGBA::Green()); // screen 0..200, 400..600
    // Two overlapping squares: the higher order is on top whatever the hierarchy says.
    MakeDisplay("Top", Solid(ColorRGBA::Blue(), 100), {0, 0, 0}, 5);
    MakeDisplay("Bottom", Solid(ColorRGBA::Red(), 100), {0.25f, 0, 0}, 1);
    // A half-red, half-white sprite shows mirrored when flipped.
    auto t = std::make_shared<Texture>(2, 1);
    t->SetPixel(0, 0, ColorRGBA::Red());
    t->SetPixel(1, 0, ColorRGBA::White());
    SpriteDef def;
    def.pixelsPerUnit = 4; // half a unit wide
    SpriteDisplay* flipped = MakeDisplay("Flag", Sprite::Create(t, def), {-0.9f, -0.7f, 0});
    flipped->SetFlipX(true);
    ASSERT_TRUE(cam->Render());
    const RenderTexture& rt = *cam->targetTexture();
    EXPECT_TRUE(NearBytes(rt.GetPixel(40, 30), ColorRGBA::Blue()));
    EXPECT_TRUE(NearBytes(rt.GetPixel(60, 30), ColorRGBA::Red()));
    EXPECT_TRUE(NearBytes(rt.GetPixel(5, 5), ColorRGBA::Green()));  // the canvas, scaled into the corner
    EXPECT_TRUE(NearBytes(rt.GetPixel(70, 5), ColorRGBA::Black())); // outside the canvas image
    // The flag spans x -1.15..-0.65 world, pixels 5.5..20.5 at 30 per unit; flipped, white is on
    // the left (the middle is a blend of the two picture pixels).
    EXPECT_TRUE(NearBytes(rt.GetPixel(6, 51), ColorRGBA::White()));
    EXPECT_TRUE(NearBytes(rt.GetPixel(19, 51), ColorRGBA::Red()));
    cam->SetRenderCanvases(false);
    cam->Render();
    EXPECT_TRUE(NearBytes(rt.GetPixel(5, 5), ColorRGBA::Black()));
}

TEST_F(CameraTest, AMaterialsMainTextureIsDrawnInPlaceOfTheSprite) {
    Camera* cam = MakeCamera(64, 32, ColorRGBA::Black());
    SpriteDisplay* d = MakeDisplay("Square", Solid(ColorRGBA::Red(), 100), {0, 0, 0});
    auto green = std::make_shared<Texture>(50, 50);
    green->Fill(ColorRGBA::Green());
    d->material().SetMainTexture(green);
    // Half the size at the sprite's 100 pixels per unit: 8 × 8 pixels at the view's centre.
    EXPECT_EQ(d->localBounds(), Rect(-0.25f, -0.25f, 0.5f, 0.5f));
    ASSERT_TRUE(cam->Render());
    const RenderTexture& rt = *cam->targetTexture();
    EXPECT_TRUE(NearBytes(rt.GetPixel(32, 16), ColorRGBA::Green()));
    EXPECT_TRUE(NearBytes(rt.GetPixel(26, 16), ColorRGBA::Black()));
    // Without a main texture the sprite shows again.
    d->material().SetMainTexture(nullptr);
    ASSERT_TRUE(cam->Render());
    EXPECT_TRUE(NearBytes(rt.GetPixel(26, 16), ColorRGBA::Red()));
}

TEST_F(CameraTest, ScreenAndWorldPointsMapBothWays) {
    SceneObject* o = SceneObject::Create("Main");
    o->transform.localPosition = {2, 1, -10};
    auto* cam = o->AddComponent<Camera>();
    cam->SetOrthographicSize(3); // 600 pixels for 6 units: 100 per unit
    EXPECT_EQ(Camera::main(), cam);
    struct Case {
        Vec3 screen;
        Vec3 world;
    };
    const Case cases[] = {
        {{400, 300, 0}, {2, 1, 0}}, {{0, 0, 0}, {-2, -2, 0}}, {{500, 450, 5}, {3, 2.5f, 5}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ApproximatelyEqual(cam->ScreenToWorldPoint(c.screen), c.world, 1e-4f));
        EXPECT_TRUE(ApproximatelyEqual(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f));
    }
    // While the main camera runs, touches map to the world through it.
    EXPECT_TRUE(ApproximatelyEqual(Vec3(ScreenToWorld::Convert({0, 0})), {-2, -2, 0}, 1e-4f));
    cam->SetEnabled(false);
    EXPECT_TRUE(ScreenToWorld::IsIdentity());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TheScreenShowsTheMainCamerasWorldBelowTheCanvases) {
    SceneObject* o = SceneObject::Create("Main");
    auto* cam = o->AddComponent<Camera>();
    cam->SetBackgroundColor(ColorRGBA::FromBytes(10, 20, 30));
    cam->SetOrthographicSize(3);
    MakeDisplay("Square", Solid(ColorRGBA::Red(), 100), {0, 0, 0});
    Canvas* canvas = MakeCanvas("Canvas", false);
    MakeImage(canvas->sceneObject(), "Half", {200, 0}, {400, 600}, ColorRGBA(0, 1, 0, 0.5f)); // right half
    const RenderTexture& frame = SceneRenderer::Shared().RenderFrame();
    EXPECT_TRUE(NearBytes(frame.GetPixel(100, 100), ColorRGBA::FromBytes(10, 20, 30)));
    EXPECT_TRUE(NearBytes(frame.GetPixel(380, 300), ColorRGBA::Red()));
    // Half-transparent green over the red square's right half.
    EXPECT_TRUE(NearBytes(frame.GetPixel(420, 300), ColorRGBA(0.5f, 0.5f, 0, 1), 4));
}

} // namespace
