#pragma once
// JpegExifExtractor ("Orvale.Utilities.JpegExifExtractor"): cuts the header block — the first
// exifDataLength bytes — out of a reference JPEG asset and hands it on through exifExtractedEvent.

#include "engine/core/component.h"
#include "engine/core/raw_data.h"
#include "engine/core/wired_event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvale::Utilities {

class JpegExifExtractor : public Engine::Component {
public:
    /// The reference JPEG file (scene data: a raw data asset).
    std::shared_ptr<Engine::RawData> imageData;
    /// How many leading bytes form the header block.
    int exifDataLength = 0;
    /// Raised with the block.
    Engine::WiredEvent<std::vector<uint8_t>> exifExtractedEvent;

    const std::shared_ptr<Engine::RawData>& ImageData() const { return imageData; }
    int ExifDataLength() const { return exifDataLength; }

    /// Copies the first exifDataLength bytes of imageData and raises exifExtractedEvent; does nothing
    /// without imageData. A length beyond the asset (or below 0) is clamped to it, with a logged error.
    void Extract();
};

} // namespace Orvale::Utilities
