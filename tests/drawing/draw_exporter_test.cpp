// The drawing export: one OK makes the picture and the done notice in the same frame when the
// storage permission is held; otherwise the request, then the done or failed notice at the next
// focus gain; a new export replaces a waiting one; the header block in every length; the title;
// the picture's size is the camera target's; failures show the failed notice.

#include "drawing/draw_controller.h"
#include "drawing/draw_exporter.h"

#include "tests/drawing/board_fixture.h"
#include "tests/drawing/export_test_support.h"

#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/render/image_codec.h"
#include "engine/render/painter.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <functional>

using namespace Engine;
using namespace DrawingTesting;
using Orvale::ExportTest::Header300Dpi;
using Orvale::ExportTest::JpegInfo;
using Orvale::ExportTest::ReadJpeg;

namespace {

constexpr int kCardWidth = 320;
constexpr int kCardHeight = 200;

class DrawExporterTest : public BoardTest {
public:
    DrawExporterTest() {
        platform.display.SetResolution({800, 600});
        platform.appInfo.SetProductName("Orvale Play");
        platform.appInfo.SetEpochSeconds(1712345678);
        platform.permissions.SetHeld(kWriteExternalStoragePermission, true);
        // Focus reports reach the components, as the host wires them.
        focus = platform.focus.Connect([this](bool hasFocus) { runtime->SetFocus(hasFocus); });
    }

    /// The board, a card canvas bound to the screenshot camera (a blue block on white over its left
    /// quarter), and the exporter wired to both.
    void StartExport() {
        StartBoard();
        SceneObject* camObject = SceneObject::Create("ShotCamera");
        camera = camObject->AddComponent<Camera>();
        camera->SetBackgroundColor(ColorRGBA::White());
        camera->SetTargetTexture(std::make_shared<RenderTexture>(kCardWidth, kCardHeight));
        SceneObject* cardCanvas = SceneObject::Create("CardCanvas");
        cardCanvas->AddComponent<UIRect>();
        cardCanvas->AddComponent<Canvas>()->SetTargetCamera(camera);
        SceneObject* block = SceneObject::Create("Block");
        block->transform.SetParent(&cardCanvas->transform, false);
        auto* rect = block->AddComponent<UIRect>();
        rect->SetAnchors({0, 0}, {0.25f, 1});
        rect->SetSizeDelta({0, 0});
        block->AddComponent<UIImage>()->SetColor(ColorRGBA::Blue());
        exporter = board->sceneObject().AddComponent<DrawExporter>();
        exporter->drawController = Ref<DrawController>(board);
        exporter->screenshotCamera = Ref<Camera>(camera);
        exporter->Exif300DPIMetadataBytes = Header300Dpi();
        board->drawExporter = Ref<DrawExporter>(exporter);
        Step();
    }

    /// Export pressed and confirmed with OK, all inside one frame.
    void ExportAndConfirm() {
        board->OnExportButtonPressed();
        ASSERT_EQ(PopupMessage(), "Save the picture?");
        board->OnDialogOkButtonPressed();
    }

    /// The user answers the permission dialog; the answer arrives as a focus loss and gain.
    void Answer(bool grant) {
        ASSERT_TRUE(platform.permissions.Answer(grant));
        Platform::DeliverPermissionAnswers();
    }

    /// Exports a two-move drawing without the storage permission and answers the dialog.
    void ExportWithoutThePermissionAndAnswer(bool grant);

    const std::vector<TestGallery::Picture>& Pictures() const { return platform.gallery.Pictures(); }

    TestPlatform platform;
    FocusConnection focus;
    Camera* camera = nullptr;
    DrawExporter* exporter = nullptr;
};

TEST_F(DrawExporterTest, WithThePermissionOneOkGivesThePictureAndTheDoneNoticeInTheSameFrame) {
    StartExport();
    PressAll({"A1", "C3", "E5"});
    ExportAndConfirm();
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupMessage(), "Picture saved");
    EXPECT_TRUE(platform.permissions.Requests().empty());
    EXPECT_FALSE(exporter->waitingFocus);
    const TestGallery::Picture& picture = Pictures()[0];
    EXPECT_EQ(picture.title, "Orvale_Play_1712345678");
    EXPECT_EQ(picture.description, "");

    // A standard reader sees a 300 × 300 dpi JPEG of the camera target's size, not the screen's.
    const JpegInfo info = ReadJpeg(picture.jpegBytes);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.width, kCardWidth);
    EXPECT_EQ(info.height, kCardHeight);
    EXPECT_EQ(info.densityUnit, 1);
    EXPECT_EQ(info.xDensity, 300);
    EXPECT_EQ(info.yDensity, 300);
    auto px = [&](int x, int y) { return &info.rgb[(static_cast<size_t>(y) * kCardWidth + x) * 3]; };
    EXPECT_GT(px(20, 100)[2], 220); // the card's blue block
    EXPECT_LT(px(20, 100)[0], 40);
    EXPECT_GT(px(250, 100)[0], 220); // white beside it
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[DrawExporter]"), 0);
}

void DrawExporterTest::ExportWithoutThePermissionAndAnswer(bool grant) {
    StartExport();
    platform.permissions.SetHeld(kWriteExternalStoragePermission, false);
    platform.permissions.SetAnswer(PermissionAnswer::Ask);
    PressAll({"B2", "D4"});
    ExportAndConfirm();
    // The request is made and the picture waits; the popup still shows the question.
    ASSERT_EQ(platform.permissions.Requests(), std::vector<std::string>{std::string(kWriteExternalStoragePermission)});
    EXPECT_TRUE(exporter->waitingFocus);
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(PopupMessage(), "Save the picture?");
    EXPECT_EQ(exporter->lastTitle, "Orvale_Play_1712345678");
    EXPECT_EQ(exporter->lastDescription, "");
    EXPECT_TRUE(ReadJpeg(exporter->lastImageBytes).valid);
    // Losing the focus to the dialog decides nothing yet.
    runtime->SetFocus(false);
    EXPECT_TRUE(exporter->waitingFocus);
    Answer(grant);
    EXPECT_FALSE(exporter->waitingFocus);
    // The waiting picture is kept; a later gain does nothing more.
    EXPECT_FALSE(exporter->lastImageBytes.empty());
    const size_t pictures = Pictures().size();
    runtime->SetFocus(false);
    runtime->SetFocus(true);
    EXPECT_EQ(Pictures().size(), pictures);
}

TEST_F(DrawExporterTest, WithoutThePermissionAGrantGivesThePictureAndTheDoneNoticeAtTheFocusGain) {
    ExportWithoutThePermissionAndAnswer(true);
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Pictures()[0].title, "Orvale_Play_1712345678");
    EXPECT_EQ(PopupMessage(), "Picture saved");
    EXPECT_FALSE(popupTitle->sceneObject().activeSelf());
}

TEST_F(DrawExporterTest, WithoutThePermissionARefusalShowsTheFailedNoticeAtTheFocusGain) {
    ExportWithoutThePermissionAndAnswer(false);
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(PopupMessage(), "The picture could not be saved");
    EXPECT_TRUE(popupTitle->sceneObject().activeSelf()) << "the failed notice has the warning title";
}

TEST_F(DrawExporterTest, ANewExportWhileOneWaitsReplacesTheWaitingPicture) {
    StartExport();
    platform.permissions.SetHeld(kWriteExternalStoragePermission, false);
    PressAll({"A1", "B1"});
    ExportAndConfirm();
    const std::vector<uint8_t> first = exporter->lastImageBytes;
    board->OnDialogCloseButtonPressed();
    platform.appInfo.SetEpochSeconds(1712345999);
    camera->SetBackgroundColor(ColorRGBA::Black());
    ExportAndConfirm();
    EXPECT_NE(exporter->lastImageBytes, first);
    EXPECT_EQ(platform.permissions.Requests().size(), 2u);
    Answer(true);
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Pictures()[0].title, "Orvale_Play_1712345999");
    EXPECT_NE(Pictures()[0].jpegBytes, first);
}

TEST_F(DrawExporterTest, TheHeaderBlockOverwritesTheEncodersFirstBytesInPlace) {
    StartExport();
    exporter->Exif300DPIMetadataBytes.clear();
    ExportAndConfirm();
    ASSERT_EQ(Pictures().size(), 1u);
    const std::vector<uint8_t> plain = Pictures()[0].jpegBytes;
    ASSERT_GT(plain.size(), 100u);
    // Our encoder starts with SOI and a 16-byte JFIF APP0: the 20 bytes the block is made for.
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 11),
              (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}));
    EXPECT_EQ(plain[20], 0xFF);

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool inserted;
    };
    std::vector<uint8_t> shorter = Header300Dpi();
    shorter.resize(18); // X density 300 and half of Y's
    std::vector<uint8_t> longer(plain.size() + 50, 0xAB);
    const Case cases[] = {
        {"empty: the encoder's output unchanged", {}, true},
        {"the 20-byte block", Header300Dpi(), true},
        {"a shorter block", shorter, true},
        {"a block longer than the picture: all of it overwritten, nothing added", longer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.gallery = TestGallery{};
        board->OnDialogCloseButtonPressed();
        exporter->Exif300DPIMetadataBytes = c.block;
        ExportAndConfirm();
        if (!c.inserted) {
            // What is left is no picture any more: it is not inserted and the child is told so.
            EXPECT_TRUE(Pictures().empty());
            EXPECT_EQ(PopupMessage(), "The picture could not be saved");
            continue;
        }
        ASSERT_EQ(Pictures().size(), 1u);
        const std::vector<uint8_t>& got = Pictures()[0].jpegBytes;
        ASSERT_EQ(got.size(), plain.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], i < c.block.size() ? c.block[i] : plain[i]) << i;
        EXPECT_TRUE(ReadJpeg(got).valid);
    }
}

TEST_F(DrawExporterTest, TheTitleIsTheProductNameAndTheSecondsWithSpacesAsUnderscores) {
    struct Case {
        const char* product;
        int64_t seconds;
        const char* title;
    };
    for (const Case& c : {Case{"Orvale Play", 1712345678, "Orvale_Play_1712345678"},
                          Case{"Orvale", 0, "Orvale_0"}, Case{" Two  Spaces ", 42, "_Two__Spaces__42"},
                          Case{"Orvale Play", 4102444800, "Orvale_Play_4102444800"}}) {
        SCOPED_TRACE(c.title);
        platform.appInfo.SetProductName(c.product);
        platform.appInfo.SetEpochSeconds(c.seconds);
        EXPECT_EQ(DrawExporter::getEpoch(), std::to_string(c.seconds));
        EXPECT_EQ(DrawExporter::MakeTitle(c.product, DrawExporter::getEpoch()), c.title);
    }
    StartExport();
    platform.appInfo.SetProductName("Orvale Play");
    platform.appInfo.SetEpochSeconds(1712345678);
    ExportAndConfirm();
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Pictures()[0].title, "Orvale_Play_1712345678");
}

TEST_F(DrawExporterTest, AnEmptyBoardExportsTheCardAndTheCamerasOwnPictureIsLeftAlone) {
    StartExport();
    // The preview's picture (the camera's own target) keeps what it shows.
    const std::shared_ptr<RenderTexture> own = camera->targetTexture();
    {
        Painter painter(*own);
        painter.Clear(ColorRGBA::Red());
    }
    board->CreateNewGrid();
    ExportAndConfirm();
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(PopupMessage(), "Picture saved");
    EXPECT_EQ(camera->targetTexture(), own);
    EXPECT_GT(own->GetPixel(5, 5).r, 0.9f);
    EXPECT_LT(own->GetPixel(5, 5).b, 0.1f);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    const JpegInfo info = ReadJpeg(Pictures()[0].jpegBytes);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.width, kCardWidth);
}

TEST_F(DrawExporterTest, APictureThatCannotBeMadeOrStoredShowsTheFailedNotice) {
    StartExport();
    struct Case {
        const char* what;
        std::function<void(DrawExporterTest&)> breakIt;
        const char* log;
    };
    const Case cases[] = {
        {"the gallery refuses (a full disk)", [](DrawExporterTest& t) { t.platform.gallery.SetFailing(true); },
         "could not be added to the gallery"},
        {"no camera", [](DrawExporterTest& t) { t.exporter->screenshotCamera = nullptr; }, "no screenshot camera"},
        {"a camera without a target",
         [](DrawExporterTest& t) {
             t.exporter->screenshotCamera = Ref<Camera>(t.camera);
             t.camera->SetTargetTexture(nullptr);
         },
         "no target texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::ClearCapture();
        c.breakIt(*this);
        board->OnDialogCloseButtonPressed();
        ExportAndConfirm();
        EXPECT_TRUE(Pictures().empty());
        EXPECT_EQ(PopupMessage(), "The picture could not be saved");
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, c.log), 1);
    }
}

} // namespace
