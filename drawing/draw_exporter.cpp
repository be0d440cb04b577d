/*
 * Export is one straight chain: draw, read back, encode, overwrite the header bytes, build the
 * title, then hand everything to SaveImageToAndroidGallery. That method either continues into
 * InsertIntoGallery at once, or parks its three arguments in the last* fields and raises
 * waitingFocus. OnFocusChanged is where a parked picture is picked up again, so the two halves
 * share nothing but those four fields. Results go to the drawing controller, through Notify or,
 * for a refused permission, through ShowDialog.
 */
#include "drawing/draw_exporter.h"

#include "drawing/draw_controller.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <memory>

// The quoted names are independent of the C++ identifiers, so renaming a member does not rename
// its registration. The waiting state (waitingFocus and the last* fields) is not registered here.
ORVALE_REGISTER_TYPE(DrawExporter, "DrawExporter") {
    type.Field("screenshotCamera", &DrawExporter::screenshotCamera)
        .Field("drawController", &DrawExporter::drawController)
        .Field("Exif300DPIMetadataBytes", &DrawExporter::Exif300DPIMetadataBytes)
        .Operation("Export", &DrawExporter::Export);
}

namespace {

constexpr const char* kTag = "[DrawExporter] ";

} // namespace

// Shared by all exporters and empty until the first call of Activity().
std::optional<Engine::Android::Activity> DrawExporter::_activity;

const Engine::Android::Activity& DrawExporter::Activity() {
    if (!_activity)
        _activity = Engine::Android::currentActivity();
    return *_activity;
}

std::string DrawExporter::getEpoch() {
    return std::to_string(Engine::Platform::AppInfo().GetEpochSeconds());
}

std::string DrawExporter::MakeTitle(std::string_view productName, std::string_view epoch) {
    std::string title = std::string(productName) + "_" + std::string(epoch);
    // Runs on the joined string, so "My Game" with "1700000000" gives "My_Game_1700000000".
    // Characters other than the space pass through unchanged.
    std::replace(title.begin(), title.end(), ' ', '_');
    return title;
}

void DrawExporter::Export() {
    Engine::Camera* camera = screenshotCamera.Get();
    // The null test comes first, so the later terms never touch a missing camera. A target with a
    // zero side counts as no target, because there would be no pixels to read.
    if (!camera || !camera->targetTexture() || camera->targetTexture()->width() == 0 ||
        camera->targetTexture()->height() == 0) {
        Engine::Log::Error(std::string(kTag) + (camera ? "the screenshot camera has no target texture"
                                                       : "there is no screenshot camera"),
                           &sceneObject());
        Notify(false);
        return;
    }
    // The picture is drawn into a render texture of its own, so the camera's target (which the
    // popup preview shows) keeps its picture.
    const std::shared_ptr<Engine::RenderTexture> previous = camera->targetTexture();
    // The shared pointer above also keeps the old target alive while the camera points elsewhere.
    const int w = previous->width(), h = previous->height();
    auto renderTexture = std::make_shared<Engine::RenderTexture>(w, h);
    camera->SetTargetTexture(renderTexture);
    // Three bytes per pixel and no alpha, which JPEG could not store anyway.
    Engine::Texture texture(w, h, Engine::TextureFormat::RGB24);
    camera->Render();
    // ReadPixels takes its pixels from the active render texture, so this must stand after Render
    // and before the read.
    Engine::RenderTexture::SetActive(renderTexture.get());
    texture.ReadPixels(Engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    camera->SetTargetTexture(previous);
    // SetActive was given a raw pointer, so it is cleared before the reference below is dropped.
    // From here on the pixels live in the texture alone.
    Engine::RenderTexture::SetActive(nullptr);
    renderTexture.reset();

    auto encoded = Engine::EncodeJpeg(texture, Engine::JpegOptions{.quality = 75});
    if (!encoded) {
        Engine::Log::Error(std::string(kTag) + "the picture could not be encoded: " + encoded.error(), &sceneObject());
        Notify(false);
        return;
    }
    std::vector<uint8_t> jpeg = std::move(*encoded);
    // The block overwrites the encoder's first bytes in place; the picture keeps its length.
    const size_t n = std::min(Exif300DPIMetadataBytes.size(), jpeg.size());
    std::copy_n(Exif300DPIMetadataBytes.begin(), n, jpeg.begin());

    std::string title = MakeTitle(Engine::Platform::AppInfo().GetProductName(), getEpoch());
    SaveImageToAndroidGallery(std::move(jpeg), std::move(title), "");
}

void DrawExporter::SaveImageToAndroidGallery(std::vector<uint8_t> imageBytes, std::string title,
                                             std::string description) {
    namespace Android = Engine::Android;
    // The permission is asked for on every export, since the user can grant or withdraw it between
    // two of them.
    if (Activity().checkSelfPermission(Android::Manifest::permission::WRITE_EXTERNAL_STORAGE) !=
        Android::PackageManager::PERMISSION_GRANTED) {
        lastImageBytes = std::move(imageBytes);
        lastTitle = std::move(title);
        lastDescription = std::move(description);
        // Raised before the request, so a focus change that follows it already finds the picture
        // stored and the flag set.
        waitingFocus = true;
        // The platform's dialog takes the focus; the answer comes back as a focus gain.
        Activity().requestPermissions({Android::Manifest::permission::WRITE_EXTERNAL_STORAGE});
        // No notice here: the outcome is not known until OnFocusChanged runs.
        return;
    }
    InsertIntoGallery(imageBytes, title, description);
}

void DrawExporter::InsertIntoGallery(std::span<const uint8_t> imageBytes, const std::string& title,
                                     const std::string& description) {
    namespace Android = Engine::Android;
    const Android::ContentResolver resolver = Activity().getContentResolver();
    // insertImage takes a bitmap, not encoded bytes, so the JPEG is decoded first.
    const Android::Bitmap bitmap = Texture2DToAndroidBitmap(imageBytes);
    auto location = Android::MediaStore::Images::Media::insertImage(resolver, bitmap, title, description);
    // The child must not be told a picture exists when none was written.
    if (!location)
        Engine::Log::Error(std::string(kTag) + "the picture could not be added to the gallery: " + location.error(),
                           &sceneObject());
    // Reached on success and on failure alike, so each insertion attempt gives exactly one notice.
    Notify(static_cast<bool>(location));
}

Engine::Android::Bitmap DrawExporter::Texture2DToAndroidBitmap(std::span<const uint8_t> imageBytes) {
    return Engine::Android::BitmapFactory::decodeByteArray(imageBytes, 0, static_cast<int>(imageBytes.size()));
}

void DrawExporter::OnFocusChanged(bool hasFocus) {
    // The focus loss caused by the dialog leaves here with waitingFocus still true. A gain with
    // nothing waiting is ignored as well.
    if (!hasFocus || !waitingFocus)
        return;
    // Cleared before either outcome, so a later focus gain cannot insert the same picture twice.
    waitingFocus = false;
    namespace Android = Engine::Android;
    // The focus event carries no answer, so the permission itself is read again.
    if (Activity().checkSelfPermission(Android::Manifest::permission::WRITE_EXTERNAL_STORAGE) !=
        Android::PackageManager::PERMISSION_GRANTED) {
        if (DrawController* controller = drawController.Get())
            controller->ShowDialog(controller->warningDialogTitleKey, controller->exportFailedDialogMessageKey, false,
                                   false);
        else
            Engine::Log::Error(std::string(kTag) + "there is no drawing controller for the failed notice", &sceneObject());
        return;
    }
    // The fields are passed by reference and not moved from, so they still hold the picture
    // afterwards.
    InsertIntoGallery(lastImageBytes, lastTitle, lastDescription);
}

// Without a controller the result is only logged; a picture already inserted stays in the gallery.
void DrawExporter::Notify(bool exportEndedCorrectly) {
    if (DrawController* controller = drawController.Get())
        controller->ShowExportDoneDialog(exportEndedCorrectly);
    else
        Engine::Log::Error(std::string(kTag) + "there is no drawing controller for the result notice", &sceneObject());
}
