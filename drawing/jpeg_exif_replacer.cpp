#include "drawing/jpeg_exif_replacer.h"

#include "engine/core/log.h"

#include <algorithm>
#include <string>

using Orvale::Utilities::JpegExifReplacer;

ORVALE_REGISTER_TYPE(JpegExifReplacer, "Orvale.Utilities.JpegExifReplacer") {
    type.Field("exifData", &JpegExifReplacer::exifData)
        .Field("exifReplacedEvent", &JpegExifReplacer::exifReplacedEvent)
        .Operation("Replace", &JpegExifReplacer::Replace);
}

namespace Orvale::Utilities {

void JpegExifReplacer::Replace(std::vector<uint8_t> imageData) {
    if (!exifData) {
        Engine::Log::Error("[JpegExifReplacer] no header block to write", &sceneObject());
        return;
    }
    // `imageData` is already this call's own copy; the caller's bytes are never touched.
    const auto block = exifData->bytes();
    size_t n = block.size();
    if (n > imageData.size()) {
        // Writing the whole block would run past the picture's end.
        Engine::Log::Error("[JpegExifReplacer] the header block's " + std::to_string(n) +
                               " bytes are more than the picture's " + std::to_string(imageData.size()) +
                               "; writing " + std::to_string(imageData.size()),
                           &sceneObject());
        n = imageData.size();
    }
    std::copy_n(block.begin(), n, imageData.begin());
    exifReplacedEvent.Invoke(std::move(imageData));
}

} // namespace Orvale::Utilities
