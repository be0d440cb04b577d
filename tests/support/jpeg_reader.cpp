/*
 * Decodes JPEG bytes in memory with libjpeg into RGB pixels with their size and density, and
 * builds a fixed JFIF header. libjpeg reports trouble through callbacks, which here jump back into
 * ReadJpeg instead of ending the process, so errors and warnings alike give a result whose valid
 * is false. The jump target must be set before the first libjpeg call that can fail.
 */
#include "tests/support/jpeg_reader.h"

#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

namespace Orvale::ExportTest {

namespace {

// base comes first so that libjpeg's pointer to it can be cast back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// A warning (a truncated or damaged file) makes the picture invalid too.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0)
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

} // namespace

JpegInfo ReadJpeg(const std::vector<uint8_t>& bytes) {
    JpegInfo info;
    if (bytes.empty())
        return info;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = &OnError;
    err.base.emit_message = &OnMessage;
    // NOTE: nothing with a destructor may live between setjmp and a longjmp back to it.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        JpegInfo bad;
        bad.jfif = info.jfif;
        bad.densityUnit = info.densityUnit;
        bad.xDensity = info.xDensity;
        bad.yDensity = info.yDensity;
        return bad;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    info.jfif = cinfo.saw_JFIF_marker;
    info.densityUnit = cinfo.density_unit;
    info.xDensity = cinfo.X_density;
    info.yDensity = cinfo.Y_density;
    // jpeg_read_header picks a default output colour space, so this must come after it and before
    // decompression starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    info.width = static_cast<int>(cinfo.output_width);
    info.height = static_cast<int>(cinfo.output_height);
    info.rgb.resize(static_cast<size_t>(info.width) * info.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = info.rgb.data() + static_cast<size_t>(cinfo.output_scanline) * info.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    info.valid = true;
    return info;
}

// The segment length of 16 counts its own two bytes but not the marker, so SOI, marker and segment
// make 2 + 2 + 16 = 20 bytes. 0x012C is 300.
std::vector<uint8_t> Header300Dpi() {
    return {0xFF, 0xD8,                   // SOI
            0xFF, 0xE0, 0x00, 0x10,       // APP0, 16 bytes long
            'J', 'F', 'I', 'F', 0x00,     // identifier
            0x01, 0x01,                   // version 1.01
            0x01,                         // dots per inch
            0x01, 0x2C, 0x01, 0x2C,       // 300 × 300
            0x00, 0x00};                  // no thumbnail
}

} // namespace Orvale::ExportTest
