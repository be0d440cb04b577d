#pragma once
// A real JPEG reader (libjpeg) for tests: whether bytes decode fully, without a warning, and what
// density and size they declare; and the 300 dpi header block the picture export writes.

#include <cstdint>
#include <vector>

namespace Orvale::ExportTest {

/// What a standard JPEG reader makes of a file.
struct JpegInfo {
    bool valid = false;      // the header and every scan line decoded without a warning
    bool jfif = false;       // a JFIF APP0 segment was read
    int densityUnit = -1;    // 0 none, 1 dots per inch, 2 dots per centimetre
    int xDensity = 0;
    int yDensity = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // the decoded pixels, 3 bytes each, top row first
};

/// Decodes `bytes` with libjpeg, fully.
JpegInfo ReadJpeg(const std::vector<uint8_t>& bytes);

/// The 20 bytes that make the encoder's JFIF segment declare 300 × 300 dots per inch.
std::vector<uint8_t> Header300Dpi();

} // namespace Orvale::ExportTest
