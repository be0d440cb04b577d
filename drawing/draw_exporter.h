#pragma once
// DrawExporter ("DrawExporter"): turns the export card into a picture in the gallery. Export
// renders the screenshot camera once into a fresh render texture of its target's size (the
// camera's own target, which the popup preview shows, is left alone), reads it back as 24-bit
// RGB, encodes a JPEG at quality 75, writes the 300 dpi header block over the encoder's first
// bytes in place, and inserts the picture into the media store under "<product>_<seconds>"
// (spaces as "_").
//
// Timing: with the storage permission held, everything — render, encode, insertion and the done
// notice — happens inside the OK press that confirmed the export. Without it the picture waits in
// lastImageBytes while the permission dialog is up; the answer arrives as a focus loss and gain,
// and at that gain the picture is inserted (done notice) or, still without the permission, the
// failed notice is shown. A new export while one waits replaces the waiting picture.

#include "engine/core/component.h"
#include "engine/platform/android.h"
#include "engine/ui/camera.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DrawController;

class DrawExporter : public Engine::Component {
public:
    /// The camera that sees the export card; its target texture's size is the picture's size.
    Engine::Ref<Engine::Camera> screenshotCamera;
    /// Receives the result notices.
    Engine::Ref<DrawController> drawController;
    /// The header block written over the start of every JPEG (scene data: bytes 0 … 255).
    std::vector<uint8_t> Exif300DPIMetadataBytes;
    /// The media store's picture class.
    static constexpr std::string_view MediaStoreImagesMediaClass = "android.provider.MediaStore$Images$Media";

    /// True while an export waits for the answer to the permission request.
    bool waitingFocus = false;
    /// The waiting export's JPEG, title and description (kept afterwards; the next export overwrites them).
    std::vector<uint8_t> lastImageBytes;
    std::string lastTitle;
    std::string lastDescription;

    /// The app's current activity, fetched once and kept for the life of the app.
    static const Engine::Android::Activity& Activity();

    /// Exports the card: picture, header block, title, gallery. A picture that cannot be made (no
    /// camera, no target texture, an encoder failure) shows the failed notice.
    void Export();
    /// Inserts the JPEG into the gallery and shows the done notice — or the failed notice when the
    /// insertion fails; without the storage permission it keeps the picture and asks for it.
    void SaveImageToAndroidGallery(std::vector<uint8_t> imageBytes, std::string title, std::string description);
    /// The JPEG decoded into a bitmap for the media store (the null bitmap when it does not decode).
    static Engine::Android::Bitmap Texture2DToAndroidBitmap(std::span<const uint8_t> imageBytes);
    /// Whole seconds since 1970-01-01 UTC, as plain decimal digits.
    static std::string getEpoch();
    /// The picture's title: product name, "_", the seconds, every space made "_".
    static std::string MakeTitle(std::string_view productName, std::string_view epoch);

protected:
    /// Finishes a waiting export when the app gains focus after the permission dialog.
    void OnFocusChanged(bool hasFocus) override;

private:
    /// Steps 2 to 5 of the gallery insertion: resolver, bitmap, media store, notice.
    void InsertIntoGallery(std::span<const uint8_t> imageBytes, const std::string& title,
                           const std::string& description);
    void Notify(bool exportEndedCorrectly);

    static std::optional<Engine::Android::Activity> _activity;
};
