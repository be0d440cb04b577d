/*
 * Cuts a leading block of bytes out of the reference asset and raises it as a new vector, so
 * listeners work on a copy and the asset stays as it is. Without an asset no event is raised.
 */
#include "drawing/jpeg_exif_extractor.h"

#include "engine/core/log.h"

#include <algorithm>
#include <string>

using Orvale::Utilities::JpegExifExtractor;

ORVALE_REGISTER_TYPE(JpegExifExtractor, "Orvale.Utilities.JpegExifExtractor") {
    type.Field("imageData", &JpegExifExtractor::imageData)
        .Field("exifDataLength", &JpegExifExtractor::exifDataLength)
        .Field("exifExtractedEvent", &JpegExifExtractor::exifExtractedEvent)
        .Operation("Extract", &JpegExifExtractor::Extract);
}

namespace Orvale::Utilities {

void JpegExifExtractor::Extract() {
    if (!imageData)
        return;
    const auto bytes = imageData->bytes();
    // The negative case is raised to 0 before the cast, since a negative int would become a huge
    // size_t. With a 500-byte asset, 700 is cut to 500, and −3 yields an empty block that is still
    // raised.
    size_t length = static_cast<size_t>(std::max(exifDataLength, 0));
    if (exifDataLength < 0 || length > bytes.size()) {
        // Reading past the asset would overrun it; the block is what the asset has.
        length = std::min(length, bytes.size());
        Engine::Log::Error("[JpegExifExtractor] exifDataLength " + std::to_string(exifDataLength) +
                               " is outside the reference picture's " + std::to_string(bytes.size()) +
                               " bytes; extracting " + std::to_string(length),
                           &sceneObject());
    }
    exifExtractedEvent.Invoke(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
}

} // namespace Orvale::Utilities
