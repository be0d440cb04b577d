// The drawing export of a full 1280 × 720 card (a 60-point path and 60 coordinate labels), and its
// JPEG step beside raw TurboJPEG on the same pixels.
//
//   Export/Whole: DrawExporter::Export with the permission held — render the card camera into a
//     fresh render texture, read it back as RGB24, encode at quality 75, write the header block,
//     decode the bitmap for the media store and write the file into a desktop gallery folder
//     (temporary file, fsync, rename). The file is removed outside the timing. Argument 0 writes
//     into the temporary folder on disk, 1 into /dev/shm (memory), to tell the disk's flush apart.
//   Encode/Ours: EncodeJpeg of the read-back RGB24 texture (the export's encode step).
//   Encode/TurboJpeg: tjCompress2 of the same bytes, one handle and output buffer kept.
//   Step/…: the export's render and read-back, its bitmap decode and its gallery write alone.
// bench/drawing/export.sh runs it pinned to one core, repeated and interleaved, and prints medians
// with their range.

#include "drawing/draw_controller.h"
#include "drawing/draw_exporter.h"

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "engine/platform/platform.h"
#include "engine/math/rect.h"
#include "engine/render/font.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/ui_rect.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace Engine;

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

struct Card {
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<TestPlatform> platform;
    std::shared_ptr<DesktopGallery> gallery;    // on disk
    std::shared_ptr<DesktopGallery> memGallery; // in /dev/shm
    std::filesystem::path folder;
    std::filesystem::path memFolder;
    Camera* camera = nullptr;
    DrawExporter* exporter = nullptr;
    std::vector<uint8_t> rgb; // the card read back once, for the encoders

    Card() {
        KeepPictureMemoryForReuse(); // as the app's host does at start-up
        Log::SetEchoToStderr(false);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        runtime->CreateScene("Bench");
        platform = std::make_unique<TestPlatform>();
        platform->display.SetResolution({1280, 800});
        platform->permissions.SetHeld(kWriteExternalStoragePermission, true);
        folder = std::filesystem::temp_directory_path() / ("orvale-export-bench-" + std::to_string(::getpid()));
        gallery = std::make_shared<DesktopGallery>("Orvale Play", folder);
        memFolder = std::filesystem::path("/dev/shm") / ("orvale-export-bench-" + std::to_string(::getpid()));
        memGallery = std::make_shared<DesktopGallery>("Orvale Play", memFolder);
        PlatformServices services = Platform::Current();
        services.gallery = gallery;
        Platform::SetCurrent(services);
        FontRegistry::Shared().LoadSystemFonts();

        camera = SceneObject::Create("ShotCamera")->AddComponent<Camera>();
        camera->SetBackgroundColor(ColorRGBA::White());
        camera->SetTargetTexture(std::make_shared<RenderTexture>(kW, kH));
        SceneObject* canvas = SceneObject::Create("Card");
        canvas->AddComponent<UIRect>();
        canvas->AddComponent<Canvas>()->SetTargetCamera(camera);

        // The path: 60 points over the left half, as a full drawing.
        SceneObject* line = Child(canvas, "Line", {-320, 0}, {560, 560});
        auto* polyline = line->AddComponent<UIPolyline>();
        UIPointList list;
        for (int i = 0; i < 60; ++i)
            list.positions.push_back({static_cast<float>((i * 7) % 5) * 120 - 240, static_cast<float>((i * 3) % 5) * 120 - 240});
        polyline->points = {list};
        polyline->ForceMeshUpdate();
        // The coordinate list: 60 labels in a grid over the right half.
        for (int i = 0; i < 60; ++i) {
            SceneObject* o = Child(canvas, "Label", {120 + static_cast<float>(i % 6) * 80, 300 - static_cast<float>(i / 6) * 60},
                                   {76, 50});
            auto* label = o->AddComponent<TextLabel>();
            label->SetText(std::string(1, static_cast<char>('A' + i % 5)) + std::to_string(1 + i % 5));
            label->SetFontSize(36);
            label->SetColor(ColorRGBA::FromBytes(40, 60, 120));
        }
        exporter = SceneObject::Create("Exporter")->AddComponent<DrawExporter>();
        exporter->drawController = Ref<DrawController>(SceneObject::Create("Board")->AddComponent<DrawController>());
        exporter->screenshotCamera = Ref<Camera>(camera);
        exporter->Exif300DPIMetadataBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                                             0x00, 0x01, 0x01, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};
        runtime->Frame(1.0 / 60);
        camera->Render();
        rgb = camera->targetTexture()->ReadPixels(TextureFormat::RGB24);
    }
    /// Makes the gallery on disk (0) or in memory (1) the current one.
    void UseGallery(int64_t where) {
        PlatformServices services = Platform::Current();
        services.gallery = where ? memGallery : gallery;
        Platform::SetCurrent(services);
    }
    const std::filesystem::path& Folder(int64_t where) const { return where ? memFolder : folder; }

    ~Card() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::remove_all(memFolder, ec);
    }

    static SceneObject* Child(SceneObject* parent, const char* name, Vec2 position, Vec2 size) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.SetParent(&parent->transform, false);
        auto* r = o->AddComponent<UIRect>();
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        return o;
    }
};

Card& TheCard() {
    static Card card;
    return card;
}

void BM_Export_Whole(benchmark::State& state) {
    Card& card = TheCard();
    card.UseGallery(state.range(0));
    int64_t seconds = 1712345678;
    for (auto _ : state) {
        card.platform->appInfo.SetEpochSeconds(++seconds);
        card.exporter->Export();
        state.PauseTiming();
        const auto file = card.Folder(state.range(0)) / "Orvale Play" / ("Orvale_Play_" + std::to_string(seconds) + ".jpg");
        if (!std::filesystem::remove(file)) {
            state.SkipWithError("the export wrote no file");
            break;
        }
        Log::ClearCapture();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// The steps of the export one by one, to show where its time goes.
void BM_Step_RenderAndReadBack(benchmark::State& state) {
    Card& card = TheCard();
    for (auto _ : state) {
        auto rt = std::make_shared<RenderTexture>(kW, kH);
        auto previous = card.camera->targetTexture();
        card.camera->SetTargetTexture(rt);
        Texture texture(kW, kH, TextureFormat::RGB24);
        card.camera->Render();
        RenderTexture::SetActive(rt.get());
        texture.ReadPixels(Rect{0, 0, kW, kH}, 0, 0);
        RenderTexture::SetActive(nullptr);
        card.camera->SetTargetTexture(previous);
        benchmark::DoNotOptimize(texture.pixels().data());
    }
}

void BM_Step_BitmapDecode(benchmark::State& state) {
    Card& card = TheCard();
    auto texture = Texture::FromPixels(kW, kH, TextureFormat::RGB24, card.rgb);
    auto jpeg = EncodeJpeg(*texture, JpegOptions{.quality = 75});
    for (auto _ : state) {
        auto bitmap = DrawExporter::Texture2DToAndroidBitmap(*jpeg);
        benchmark::DoNotOptimize(bitmap.getWidth());
    }
}

void BM_Step_GalleryWrite(benchmark::State& state) {
    Card& card = TheCard();
    auto texture = Texture::FromPixels(kW, kH, TextureFormat::RGB24, card.rgb);
    auto jpeg = EncodeJpeg(*texture, JpegOptions{.quality = 75});
    DesktopGallery& gallery = state.range(0) ? *card.memGallery : *card.gallery;
    for (auto _ : state) {
        auto where = gallery.InsertImage(*jpeg, "Step", "");
        state.PauseTiming();
        std::filesystem::remove(*where);
        state.ResumeTiming();
    }
}

void BM_Encode_Ours(benchmark::State& state) {
    Card& card = TheCard();
    auto texture = Texture::FromPixels(kW, kH, TextureFormat::RGB24, card.rgb);
    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = EncodeJpeg(*texture, JpegOptions{.quality = 75});
        bytes = jpeg->size();
        benchmark::DoNotOptimize(jpeg->data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

void BM_Encode_TurboJpeg(benchmark::State& state) {
    Card& card = TheCard();
    tjhandle tj = tjInitCompress();
    unsigned long capacity = tjBufSize(kW, kH, TJSAMP_420);
    unsigned char* buffer = tjAlloc(static_cast<int>(capacity));
    size_t bytes = 0;
    for (auto _ : state) {
        unsigned char* out = buffer;
        unsigned long size = capacity;
        if (tjCompress2(tj, card.rgb.data(), kW, kW * 3, kH, TJPF_RGB, &out, &size, TJSAMP_420, 75, TJFLAG_NOREALLOC) !=
            0) {
            state.SkipWithError(tjGetErrorStr2(tj));
            break;
        }
        bytes = size;
        benchmark::DoNotOptimize(out);
    }
    tjFree(buffer);
    tjDestroy(tj);
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_Export_Whole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_RenderAndReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_BitmapDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step_GalleryWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_TurboJpeg)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
