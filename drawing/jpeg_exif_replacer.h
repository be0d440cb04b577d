#pragma once
// JpegExifReplacer ("Orvale.Utilities.JpegExifReplacer"): writes a header block over the start of a
// copy of each JPEG it is given (nothing inserted or moved) and hands the copy on through
// exifReplacedEvent. The given bytes are left unchanged.

#include "engine/core/component.h"
#include "engine/core/raw_data.h"
#include "engine/core/wired_event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvale::Utilities {

class JpegExifReplacer : public Engine::Component {
public:
    /// The header block (scene data: a raw data asset).
    std::shared_ptr<Engine::RawData> exifData;
    /// Raised with the patched copy.
    Engine::WiredEvent<std::vector<uint8_t>> exifReplacedEvent;

    const std::shared_ptr<Engine::RawData>& ExifData() const { return exifData; }

    /// Copies `imageData`, writes exifData over the copy's first bytes and raises exifReplacedEvent;
    /// the copy keeps the input's length. A block longer than the picture is cut to it (logged
    /// error); without a block nothing is raised (logged error).
    void Replace(std::vector<uint8_t> imageData);
};

} // namespace Orvale::Utilities
