// The screenshot chain: each component on its own (missing inputs, clamped lengths, copies, exact
// file lengths) and the whole chain wired in scene data, from the camera to a JPEG file on disk.

#include "drawing/file_writer.h"
#include "drawing/jpeg_exif_extractor.h"
#include "drawing/jpeg_exif_replacer.h"
#include "drawing/render_texture_to_texture_converter.h"
#include "drawing/screenshooter.h"
#include "drawing/texture_to_jpeg_converter.h"

#include "export_test_support.h"

#include "engine/data/scene_data.h"
#include "engine/render/image_codec.h"
#include "engine/render/painter.h"

using namespace Engine;
using namespace Orvale::ExportTest;
using namespace Orvale::Utilities;

namespace {

// Hands each link of the chain its input by hand and catches what its event passes on in a lambda,
// then lets scene data do the same wiring in the last test. Components are driven through one call
// each, and the checks follow straight after it, without a frame in between. Refused input is
// judged twice, by whether the event was raised and by how many tagged errors the captured log
// holds. Rows that count errors clear the log first, as the count otherwise runs on.
class PipelineTest : public ExportFixture {
public:
    // Takes the vector by value, so a caller may pass a named vector and still compare against it
    // afterwards.
    static std::shared_ptr<RawData> Bytes(std::vector<uint8_t> bytes) {
        return std::make_shared<RawData>(std::move(bytes));
    }
    // Byte i is i * 7 + 3 modulo 256: 3, 10, 17, up to 255 at index 36, then 6. As 7 is odd, no
    // value repeats within 256 bytes, so a block cut at the wrong offset does not pass by chance.
    static std::vector<uint8_t> Counting(size_t n) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<uint8_t>(i * 7 + 3);
        return v;
    }
};

TEST_F(PipelineTest, TheScreenshooterCapturesOnDemandAndRaisesNothingWithoutACamera) {
    auto* lone = SceneObject::Create("Lone")->AddComponent<Screenshooter>();
    int raised = 0;
    auto c1 = lone->screenshotTakenEvent.Connect([&](std::shared_ptr<RenderTexture>) { ++raised; });
    lone->TakeScreenshot();
    EXPECT_EQ(raised, 0);

    // The camera on the shooter's own object, found when first needed.
    SceneObject* o = SceneObject::Create("Shooter");
    // The object sleeps while it is put together, so the camera and the capture texture are both
    // in place when activation creates the components.
    o->SetActive(false);
    auto* camera = o->AddComponent<Camera>();
    camera->SetBackgroundColor(ColorRGBA::FromBytes(0, 200, 0));
    auto* shooter = o->AddComponent<Screenshooter>();
    // 40 by 10 gives an aspect of 4, which the camera can only have taken from this texture and
    // not from the 800 by 600 screen.
    shooter->captureRenderTexture = std::make_shared<RenderTexture>(40, 10);
    std::shared_ptr<RenderTexture> got;
    auto c2 = shooter->screenshotTakenEvent.Connect([&](std::shared_ptr<RenderTexture> rt) { got = rt; });
    o->SetActive(true); // creation binds the camera and puts its object to sleep
    EXPECT_EQ(shooter->ReferenceCamera(), camera);
    EXPECT_EQ(camera->targetTexture(), shooter->captureRenderTexture);
    EXPECT_FLOAT_EQ(camera->aspect(), 4);
    EXPECT_FALSE(o->activeSelf());
    // The object is inactive by now, so this also shows that a capture on demand does not need an
    // active object.
    shooter->TakeScreenshot();
    // The event hands on the capture texture itself, not a copy. The check must stop the test on
    // failure because the next line dereferences the pointer.
    ASSERT_EQ(got, shooter->captureRenderTexture);
    EXPECT_EQ(got->GetPixel(20, 5).g, ColorRGBA::FromBytes(0, 200, 0).g);
}

TEST_F(PipelineTest, ConvertersHandOnATextureThenJpegBytesAndSkipMissingInput) {
    auto* o = SceneObject::Create("Converters");
    auto* toTexture = o->AddComponent<RenderTextureToTextureConverter>();
    auto* toJpeg = o->AddComponent<TextureToJpegConverter>();
    std::shared_ptr<Texture> texture;
    std::vector<uint8_t> jpeg;
    int textures = 0, jpegs = 0;
    auto c1 = toTexture->textureConvertedEvent.Connect([&](std::shared_ptr<Texture> t) {
        texture = t;
        ++textures;
    });
    auto c2 = toJpeg->jpegConvertedEvent.Connect([&](std::vector<uint8_t> b) {
        jpeg = std::move(b);
        ++jpegs;
    });
    // The null calls come before the good ones, while both counters are still zero. Neither
    // counter ever goes down, so a zero sum proves that neither event was raised.
    toTexture->Convert(nullptr);
    toJpeg->Convert(nullptr);
    EXPECT_EQ(textures + jpegs, 0);

    auto rt = std::make_shared<RenderTexture>(30, 20);
    {
        // The inner block ends the painter's life before the converter reads the texture.
        Painter p(*rt);
        p.Clear(ColorRGBA::FromBytes(30, 60, 90));
    }
    // Starts with no active render texture, so a converter that makes its source active in order
    // to read it and leaves it that way fails the check below.
    RenderTexture::SetActive(nullptr);
    toTexture->Convert(rt);
    ASSERT_EQ(textures, 1);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(texture->format(), TextureFormat::RGBA32);
    // (29, 19) is the last pixel of a 30 by 20 picture, so a copy one row or column short would
    // show here.
    EXPECT_EQ(texture->GetPixel32(29, 19), (std::array<uint8_t, 4>{30, 60, 90, 255}));
    toJpeg->Convert(texture);
    ASSERT_EQ(jpegs, 1);
    const JpegInfo info = ReadJpeg(jpeg);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.width, 30);
    EXPECT_EQ(info.height, 20);
}

TEST_F(PipelineTest, TheExtractorCutsTheBlockAndClampsALengthBeyondTheAsset) {
    auto* extractor = SceneObject::Create("Extractor")->AddComponent<JpegExifExtractor>();
    std::vector<std::vector<uint8_t>> blocks;
    auto c = extractor->exifExtractedEvent.Connect([&](std::vector<uint8_t> b) { blocks.push_back(std::move(b)); });
    extractor->Extract(); // no asset: nothing
    EXPECT_TRUE(blocks.empty());

    const std::vector<uint8_t> reference = Counting(50);
    extractor->imageData = Bytes(reference);
    struct Case {
        int length;
        size_t expected;
        bool error;
    };
    // The asset has 50 bytes. A length of 20 gives the first 20, and 50 is the last length without
    // an error. 51 and 100000 are cut to 50, and -3 is raised to 0, each with one error. The event
    // is raised once in every row, with an empty block for 0 and -3.
    for (const Case& k : {Case{20, 20, false}, Case{0, 0, false}, Case{50, 50, false}, Case{51, 50, true},
                          Case{100000, 50, true}, Case{-3, 0, true}}) {
        SCOPED_TRACE(k.length);
        // Without this the counts would add up over the rows: 100000 would see two errors and -3
        // three.
        Log::ClearCapture();
        blocks.clear();
        extractor->exifDataLength = k.length;
        extractor->Extract();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0], std::vector<uint8_t>(reference.begin(), reference.begin() + k.expected));
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[JpegExifExtractor]"), k.error ? 1 : 0);
    }
}

TEST_F(PipelineTest, TheReplacerPatchesACopyAndCutsABlockLongerThanThePicture) {
    auto* replacer = SceneObject::Create("Replacer")->AddComponent<JpegExifReplacer>();
    std::vector<std::vector<uint8_t>> out;
    auto c = replacer->exifReplacedEvent.Connect([&](std::vector<uint8_t> b) { out.push_back(std::move(b)); });
    const std::vector<uint8_t> input = Counting(5000);
    const std::vector<uint8_t> block = Header300Dpi();

    // This is the case of no asset at all. An asset that holds zero bytes is a valid block and is
    // tried in the table below.
    replacer->Replace(input); // no block: nothing raised, an error
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no header block"), 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        std::vector<uint8_t> image;
        bool error;
    };
    // The output always keeps the picture's length. The 20-byte block replaces bytes 0 to 19 and
    // leaves the other 4980. The empty block changes nothing and is no error. 64 bytes over 10 are
    // cut to 10, and an empty picture gives an empty result. Both of these still raise the event,
    // but log an error.
    const Case cases[] = {
        {"a 20-byte block over 5000 bytes", block, input, false},
        {"an empty block", {}, input, false},
        {"a block longer than the picture", Counting(64), Counting(10), true},
        {"an empty picture", block, {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Log::ClearCapture();
        out.clear();
        replacer->exifData = Bytes(k.block);
        const std::vector<uint8_t> given = k.image;
        replacer->Replace(given);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(given, k.image); // the caller's bytes are untouched
        ASSERT_EQ(out[0].size(), k.image.size());
        // The number of bytes the block may replace. Below n the output must match the block, from
        // n on the picture.
        const size_t n = std::min(k.block.size(), k.image.size());
        for (size_t i = 0; i < out[0].size(); ++i)
            ASSERT_EQ(out[0][i], i < n ? k.block[i] : k.image[i]) << i;
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[JpegExifReplacer]"), k.error ? 1 : 0);
    }
}

TEST_F(PipelineTest, TheFileWriterLeavesExactlyTheNewBytesAndKeepsTheOldFileOnFailure) {
    auto* writer = SceneObject::Create("Writer")->AddComponent<FileWriter>();
    const auto target = scratch / "shot.jpg";
    writer->fileName = target.string();
    // The old file is far longer than the 123 new bytes, so overwriting it without cutting it
    // would leave a tail of x.
    Write("shot.jpg", std::string(10000, 'x'));
    writer->Write(Counting(123));
    EXPECT_EQ(ReadFile(target), Counting(123));

    // Relative to the persistent data folder.
    platform.appInfo.SetPersistentDataPath(scratch / "data");
    // The test makes the data folder itself, since the writer does not create a missing folder, as
    // the last case shows.
    std::filesystem::create_directories(scratch / "data");
    writer->fileName = "inside.bin";
    writer->usePersistentDataPath = true;
    EXPECT_EQ(writer->Path(), scratch / "data" / "inside.bin");
    writer->Write(Counting(5));
    EXPECT_EQ(ReadFile(scratch / "data" / "inside.bin"), Counting(5));

    // No name, an empty array, or a folder that cannot be written: nothing changes.
    writer->usePersistentDataPath = false;
    writer->fileName = "";
    writer->Write(Counting(9));
    writer->fileName = target.string();
    writer->Write({});
    EXPECT_EQ(ReadFile(target), Counting(123));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "nothing to write"), 1);
    writer->fileName = (scratch / "no-such-folder" / "x.bin").string();
    writer->Write(Counting(9));
    // Nothing clears the log in this test, so this is a running total: the three refused writes
    // leave two tagged errors.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[FileWriter]"), 2);
    EXPECT_FALSE(std::filesystem::exists(scratch / "no-such-folder"));
    size_t leftovers = 0;
    // Any name that contains shot.jpg counts, so a leftover such as shot.jpg.tmp would make it
    // two.
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        leftovers += entry.path().filename().string().find("shot.jpg") != std::string::npos ? 1 : 0;
    EXPECT_EQ(leftovers, 1u); // no temporary file beside the picture
}

TEST_F(PipelineTest, TheChainWiredInSceneDataWritesAThreeHundredDpiJpegOfTheCard) {
    const std::vector<uint8_t> header = Header300Dpi();
    Write("assets/renderTextures/Shot.rendertexture", R"({"width": 160, "height": 90})");
    // Built from a range, so a zero byte in the header does not end the string early.
    Write("assets/data/Header300dpi.bytes", std::string(header.begin(), header.end()));
    const auto out = scratch / "shot.jpg";
    // The card: an off-screen canvas bound to the camera, a red block over its left half.
    const std::string scene = R"({"objects": [
      {"name": "ShotCamera", "components": [{"type": "Engine.Camera", "fields": {"backgroundColor": "#FFFFFF"}}]},
      {"name": "Card", "components": [{"type": "Engine.UIRect"},
          {"type": "Engine.Canvas", "fields": {"targetCamera": "ShotCamera#Engine.Camera"}}],
       "children": [{"name": "Left", "components": [
          {"type": "Engine.UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}},
          {"type": "Engine.UIImage", "fields": {"color": "#FF0000"}}]}]},
      {"name": "Chain", "components": [
        {"type": "Orvale.Utilities.Screenshooter", "fields": {
           "referenceCamera": "ShotCamera#Engine.Camera",
           "captureRenderTexture": "renderTextures/Shot.rendertexture",
           "screenshotTakenEvent": [{"target": "Chain#Orvale.Utilities.RenderTextureToTextureConverter", "operation": "Convert"}]}},
        {"type": "Orvale.Utilities.RenderTextureToTextureConverter", "fields": {
           "textureConvertedEvent": [{"target": "Chain#Orvale.Utilities.TextureToJpegConverter", "operation": "Convert"}]}},
        {"type": "Orvale.Utilities.TextureToJpegConverter", "fields": {
           "jpegConvertedEvent": [{"target": "Chain#Orvale.Utilities.JpegExifReplacer", "operation": "Replace"}]}},
        {"type": "Orvale.Utilities.JpegExifReplacer", "fields": {
           "exifData": "data/Header300dpi.bytes",
           "exifReplacedEvent": [{"target": "Chain#Orvale.Utilities.FileWriter", "operation": "Write"}]}},
        {"type": "Orvale.Utilities.FileWriter", "fields": {"fileName": ")" + out.string() + R"("}}]}]})";
    const auto file = Write("assets/scenes/Shot.json", scene);
    std::string error;
    auto loaded = Data::LoadSceneFile(file, error);
    ASSERT_TRUE(loaded) << error;
    runtime->OpenScene(std::move(loaded), SceneLoadMode::Additive);
    Step();
    Screenshooter* shooter = nullptr;
    // The visit reaches active components only. The camera sits on an object of its own here, so
    // putting that object to sleep leaves Chain awake, unlike in the first test, where both share
    // one.
    runtime->VisitActiveComponents([&](Component& c) {
        if (auto* s = dynamic_cast<Screenshooter*>(&c))
            shooter = s;
    });
    ASSERT_NE(shooter, nullptr);
    // The whole chain runs inside this call, each event calling the next component, so the file
    // can be read at once without another frame.
    shooter->TakeScreenshot();

    const std::vector<uint8_t> bytes = ReadFile(out);
    // Guards the next line, which would otherwise read past the end of a short file.
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), header);
    // The header was laid over the encoder's own first 20 bytes, so decoding the file shows that
    // the rest still follows on from it.
    const JpegInfo info = ReadJpeg(bytes);
    ASSERT_TRUE(info.valid);
    EXPECT_TRUE(info.jfif);
    // In a JFIF header, unit 1 means dots per inch, which makes the two densities below 300 dpi.
    EXPECT_EQ(info.densityUnit, 1);
    EXPECT_EQ(info.xDensity, 300);
    EXPECT_EQ(info.yDensity, 300);
    EXPECT_EQ(info.width, 160); // the capture texture's size, not the 800 × 600 screen's
    EXPECT_EQ(info.height, 90);
    // Three bytes a pixel, row by row: (40, 45) starts at (45 * 160 + 40) * 3 = 21720.
    auto px = [&](int x, int y) { return &info.rgb[(static_cast<size_t>(y) * 160 + x) * 3]; };
    // Columns 0 to 79 are the red block and 80 to 159 the white background, so 40 and 120 lie
    // mid-half, away from the edge. Green tells them apart, as white has it and red does not. The
    // limits of 230 and 30 leave room for JPEG loss.
    EXPECT_GT(px(40, 45)[0], 230);
    EXPECT_LT(px(40, 45)[1], 30);
    EXPECT_GT(px(120, 45)[1], 230);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, ""), 0);
}

} // namespace
