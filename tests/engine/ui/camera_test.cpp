#include "ui_test_support.h"

#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/input/screen_to_world.h"
#include "engine/platform/android.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/ui_raw_image.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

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

TEST_F(CameraTest, TheMainCameraFollowsEveryChangeOfTheCameras) {
    // The cameras are looked up once per structure change; what may change without one (a
    // target texture) is checked at every call.
    SceneObject* first = SceneObject::Create("First");
    auto* a = first->AddComponent<Camera>();
    SceneObject* second = SceneObject::Create("Second");
    auto* b = second->AddComponent<Camera>();
    Step();
    struct Case {
        const char* change;
        std::function<void()> act;
        Camera* expected;
    };
    const Case cases[] = {
        {"the first in the hierarchy", [] {}, a},
        {"the first disabled", [&] { a->SetEnabled(false); }, b},
        {"the first enabled again", [&] { a->SetEnabled(true); }, a},
        {"the first renders into a texture",
         [&] { a->SetTargetTexture(std::make_shared<RenderTexture>(8, 8)); }, b},
        {"its texture taken away", [&] { a->SetTargetTexture(nullptr); }, a},
        {"the second moved in front", [&] { second->transform.SetSiblingIndex(0); }, b},
        {"its object deactivated", [&] { second->SetActive(false); }, a},
        {"a new camera in front of them",
         [&] {
             SceneObject* third = SceneObject::Create("Third");
             third->transform.SetSiblingIndex(0);
             third->AddComponent<Camera>();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Camera::main(); // the answer before the change, as a frame keeps it
        c.act();
        Camera* found = Camera::main();
        if (c.expected)
            EXPECT_EQ(found, c.expected);
        else
            EXPECT_TRUE(found && found != a && found != b && found->sceneObject().name == "Third");
    }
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

TEST_F(CameraTest, ASetAspectFixesTheViewsWidthAndIsRefusedWhenNotPositive) {
    // 100 × 100 pixels, 2 world units high; aspect 2 makes the view 4 units wide, so a unit
    // square is 25 pixels wide and 50 high.
    Camera* cam = MakeCamera(100, 100, ColorRGBA::Black());
    MakeDisplay("Square", Solid(ColorRGBA::Red(), 100), {0, 0, 0});
    EXPECT_FLOAT_EQ(cam->aspect(), 1);
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    ASSERT_TRUE(cam->Render());
    auto red = [&](int x, int y) { return cam->targetTexture()->GetPixel(x, y).r > 0.9f; };
    EXPECT_TRUE(red(38, 50));
    EXPECT_FALSE(red(36, 50));
    EXPECT_TRUE(red(61, 50));
    EXPECT_FALSE(red(63, 50));
    EXPECT_TRUE(red(50, 26));
    EXPECT_FALSE(red(50, 24));
    EXPECT_NEAR(cam->WorldToScreenPoint({1, 1, 0}).x, 75, 0.01f);
    EXPECT_NEAR(cam->ScreenToWorldPoint({75, 100, 0}).y, 1, 0.01f);

    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        cam->SetAspect(bad);
        EXPECT_FLOAT_EQ(cam->aspect(), 2);
    }
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "aspect"), 3);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 1);
}

// The export card's set-up: a canvas bound to a camera with a target of its own size.
class BoundCanvasTest : public CameraTest {
public:
    BoundCanvasTest() {
        // The screen: a red panel on a canvas, and a sprite in the world under a main camera.
        auto* mainCam = SceneObject::Create("Main")->AddComponent<Camera>();
        mainCam->SetBackgroundColor(ColorRGBA::FromBytes(10, 10, 10));
        screen = MakeCanvas("Screen");
        MakeImage(screen->sceneObject(), "Panel", {0, 0}, {300, 300}, ColorRGBA::Red());
        MakeDisplay("World", Solid(ColorRGBA::Blue(), 100), {0, 0, 0});
        cardCamera = MakeCamera(320, 160, ColorRGBA::White());
    }

    /// The card: a green block at its top-left corner, bound to the card camera.
    Canvas* MakeCard() {
        Canvas* card = MakeCanvas("Card", false);
        card->SetTargetCamera(cardCamera);
        UIImage* block = MakeImage(card->sceneObject(), "Block", {0, 0}, {40, 40}, ColorRGBA::Green());
        block->uiRect()->SetAnchors({0, 1}, {0, 1});
        block->uiRect()->SetPivot({0, 1});
        block->uiRect()->SetAnchoredPosition({0, 0});
        return card;
    }

    Canvas* screen = nullptr;
    Camera* cardCamera = nullptr;
};

TEST_F(BoundCanvasTest, TheCardIsAllItsCameraSeesLaidOutForTheCamerasSize) {
    Canvas* card = MakeCard();
    Step();
    EXPECT_TRUE(card->isOffScreen());
    EXPECT_EQ(card->PixelSize(), (Vec2{320, 160}));
    EXPECT_EQ(card->rect()->rect().width, 320);
    EXPECT_EQ(card->rect()->rect().height, 160);
    EXPECT_TRUE(cardCamera->HasBoundCanvases());
    ASSERT_TRUE(cardCamera->Render());
    const RenderTexture& picture = *cardCamera->targetTexture();
    // The block sits in the target's own top-left corner: no scaling from the 800 × 600 screen.
    EXPECT_TRUE(NearBytes(picture.GetPixel(5, 5), ColorRGBA::Green()));
    EXPECT_TRUE(NearBytes(picture.GetPixel(38, 38), ColorRGBA::Green()));
    EXPECT_TRUE(NearBytes(picture.GetPixel(42, 42), ColorRGBA::White()));
    // Neither the screen's red panel nor the world's blue sprite is in the picture.
    for (int y = 0; y < 160; y += 4)
        for (int x = 0; x < 320; x += 4) {
            const ColorRGBA c = picture.GetPixel(x, y);
            ASSERT_FALSE(c.r > 0.9f && c.g < 0.1f) << x << "," << y;
            ASSERT_FALSE(c.b > 0.9f && c.r < 0.1f) << x << "," << y;
        }

    // A camera of its own that nothing is bound to still sees the screen canvases.
    Camera* other = MakeCamera(80, 60, ColorRGBA::Black());
    EXPECT_FALSE(other->HasBoundCanvases());
    ASSERT_TRUE(other->Render());
    EXPECT_TRUE(NearBytes(other->targetTexture()->GetPixel(40, 30), ColorRGBA::Red()));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_FALSE(NearBytes(other->targetTexture()->GetPixel(x, y), ColorRGBA::Green())) << x << "," << y;
}

TEST_F(BoundCanvasTest, TheScreenFrameAndItsHitsDoNotChangeWhenTheCardIsAddedOrRendered) {
    Step();
    SceneRenderer& renderer = SceneRenderer::Shared();
    auto screenFrame = [&] {
        renderer.Invalidate();
        renderer.RenderFrame();
        return renderer.FramePixels();
    };
    const std::vector<uint8_t> before = screenFrame();
    ASSERT_FALSE(before.empty());

    Canvas* card = MakeCard();
    // The card covers the screen's centre in canvas units too; it must not catch the press there.
    MakeImage(card->sceneObject(), "Cover", {0, 0}, {320, 160}, ColorRGBA::Green());
    Step();
    ASSERT_TRUE(cardCamera->Render());
    EXPECT_TRUE(screenFrame() == before);

    PointerEvent ev;
    ev.position = {400, 300};
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(ev, hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().sceneObject->name, "Panel");
    for (const RaycastResult& hit : hits)
        EXPECT_NE(hit.sceneObject->name, "Cover");

    // A binding whose camera is gone keeps the card off the screen.
    Destroy(&cardCamera->sceneObject());
    Step();
    EXPECT_TRUE(card->isOffScreen());
    EXPECT_TRUE(screenFrame() == before);
}


TEST_F(CameraTest, SceneDataGivesTheCameraARenderTextureSharedWithTheImageThatShowsIt) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("orvale-rt-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "renderTextures");
    fs::create_directories(root / "scenes");
    auto write = [&](const fs::path& file, const std::string& text) { std::ofstream(root / file) << text; };
    write("renderTextures/Card.rendertexture", R"({"width": 320, "height": 180})");
    write("scenes/Card.json", R"({"objects": [
        {"name": "CardCamera", "components": [{"type": "Engine.Camera",
            "fields": {"targetTexture": "renderTextures/Card.rendertexture"}}]},
        {"name": "Card", "components": [{"type": "Engine.UIRect"},
            {"type": "Engine.Canvas", "fields": {"targetCamera": "CardCamera#Engine.Camera"}}]},
        {"name": "Preview", "components": [{"type": "Engine.UIRect"},
            {"type": "Engine.UIRawImage", "fields": {"renderTexture": "renderTextures/Card.rendertexture"}}]}]})");
    const fs::path previousRoot = Resources::assetRoot();
    Resources::SetAssetRoot(root);
    std::string error;
    auto scene = Data::LoadSceneFile(root / "scenes" / "Card.json", error);
    ASSERT_TRUE(scene) << error;
    Scene* open = runtime->OpenScene(std::move(scene), SceneLoadMode::Additive);
    ASSERT_NE(open, nullptr);
    Step();
    Camera* cam = nullptr;
    UIRawImage* preview = nullptr;
    Canvas* card = nullptr;
    runtime->VisitActiveComponents([&](Component& c) {
        if (auto* x = dynamic_cast<Camera*>(&c))
            cam = x;
        if (auto* x = dynamic_cast<UIRawImage*>(&c))
            preview = x;
        if (auto* x = dynamic_cast<Canvas*>(&c))
            card = x;
    });
    ASSERT_TRUE(cam && preview && card);
    ASSERT_NE(cam->targetTexture(), nullptr);
    EXPECT_EQ(cam->targetTexture()->width(), 320);
    EXPECT_EQ(cam->targetTexture()->height(), 180);
    EXPECT_EQ(cam->targetTexture(), preview->renderTexture());
    EXPECT_EQ(card->targetCamera(), cam);
    EXPECT_EQ(card->PixelSize(), (Vec2{320, 180}));

    // Broken render-texture files are refused with the reason.
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {R"({"width": 0, "height": 10})", "width"},
        {R"({"width": 10.5, "height": 10})", "width"},
        {R"({"width": 10, "height": 99999})", "height"},
        {R"({"width": 10, "height": 10, "depth": 24})", "depth: unknown key"},
        {R"([10, 10])", "a render texture is a record"},
        {R"({"width": 10,)", "line"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "renderTextures/Bad" + std::to_string(i++) + ".rendertexture";
        write(name, c.text);
        std::string why;
        EXPECT_EQ(Resources::LoadAsset(typeid(RenderTexture), name, why), nullptr);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    runtime->CloseScene(open);
    Step();
    Resources::SetAssetRoot(previousRoot);
    fs::remove_all(root);
}


TEST_F(CameraTest, TheBitmapFactoryDecodesACamerasPictureOnceTheUiModuleIsLinked) {
    Camera* cam = MakeCamera(24, 16, ColorRGBA::FromBytes(0, 0, 250));
    ASSERT_TRUE(cam->Render());
    auto jpeg = EncodeJpeg(*cam->targetTexture());
    ASSERT_TRUE(jpeg);
    Android::Bitmap bitmap = Android::BitmapFactory::decodeByteArray(*jpeg, 0, static_cast<int>(jpeg->size()));
    ASSERT_TRUE(static_cast<bool>(bitmap));
    EXPECT_EQ(bitmap.getWidth(), 24);
    EXPECT_EQ(bitmap.getHeight(), 16);
    EXPECT_GT(bitmap.Pixels()[2], 230);
    EXPECT_EQ(bitmap.EncodedBytes().size(), jpeg->size());
}

TEST_F(BoundCanvasTest, AShownCameraPictureIsDrawnAgainBeforeEachScreenFrameAndAnUnshownOneIsNot) {
    Canvas* card = MakeCard();
    // A raw image on the screen shows the card camera's picture over the whole screen.
    UIRect* r = MakeRect(screen->sceneObject(), "Preview", {0, 0}, {800, 600});
    auto* preview = r->sceneObject().AddComponent<UIRawImage>();
    preview->SetRenderTexture(cardCamera->targetTexture());
    SceneRenderer& renderer = SceneRenderer::Shared();
    Step();
    const RenderTexture& frame = renderer.RenderFrame();
    // The card's green block in its top-left corner shows on the screen, stretched 2.5 × 3.75.
    EXPECT_TRUE(NearBytes(frame.GetPixel(20, 20), ColorRGBA::Green()));
    // The card changes; the next screen frame shows the change without anyone asking the camera.
    card->sceneObject().transform.Find("Block")->sceneObject().GetComponent<UIImage>()->SetColor(ColorRGBA::Blue());
    Step();
    EXPECT_TRUE(NearBytes(renderer.RenderFrame().GetPixel(20, 20), ColorRGBA::Blue()));

    // Hidden, the preview's camera is left alone: its picture keeps the last drawing.
    r->sceneObject().SetActive(false);
    card->sceneObject().transform.Find("Block")->sceneObject().GetComponent<UIImage>()->SetColor(ColorRGBA::Red());
    Step();
    renderer.RenderFrame();
    EXPECT_TRUE(NearBytes(cardCamera->targetTexture()->GetPixel(5, 5), ColorRGBA::Blue()));
}

} // namespace
