/*
 * Converts textures to and from JPEG with TurboJPEG and PNG with libspng, and reads and writes
 * whole files. The JPEG encoders all end in one compress step that uses a handle and buffer owned
 * by the calling thread; JPEG decoding has its own handle per thread, while each PNG call makes a
 * fresh context. Decoders check the signature, then the header's size, and only then allocate the
 * texture and decode into it. A failed TurboJPEG call gets its error text copied first and its
 * handle replaced after, so the next call starts afresh.
 */
#include "engine/render/image_codec.h"

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/render/internal/pixel_convert.h"
#include "engine/render/internal/surfaces.h"

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace Engine {
namespace {

// Decoding allocates width × height × 4 bytes before the data proves itself, so a header that
// declares a huge picture is refused up front.
constexpr uint64_t kMaxDecodedPixels = 32u * 1024u * 1024u;

// Logs the message before moving it into the error, so callers report and return in one step.
RenderError Fail(std::string message) {
    Log::Error(message);
    return RenderError{std::move(message)};
}

std::string SizeText(uint64_t w, uint64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// Both sides are bounded before they are multiplied, so the 64-bit product cannot overflow, and a
// negative int cast by the caller becomes huge and is refused. The pixel limit is inclusive: 8192
// x 4096 is exactly 33554432 and meets it, one more row does not.
bool DecodableSize(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= static_cast<uint64_t>(kMaxTextureSide) &&
           h <= static_cast<uint64_t>(kMaxTextureSide) && w * h <= kMaxDecodedPixels;
}

// ---- TurboJPEG handles ------------------------------------------------------------------------

struct TjHandle {
    tjhandle handle = nullptr;
    explicit TjHandle(tjhandle h) : handle(h) {}
    // Copying is off because two owners would destroy the same handle twice.
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
    ~TjHandle() {
        if (handle != nullptr) {
            tjDestroy(handle);
        }
    }
};

// One compressor per thread, with its output buffer kept between calls: a frame-sized buffer is
// megabytes, and mapping fresh pages for it on every export costs more than the copy out.
struct JpegEncoder {
    TjHandle tj{tjInitCompress()};
    unsigned char* buffer = nullptr;
    // Allocated size of buffer in bytes, not the length of the last JPEG; 0 whenever buffer is
    // null.
    unsigned long capacity = 0;

    JpegEncoder() = default;
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    ~JpegEncoder() {
        if (buffer != nullptr) {
            tjFree(buffer);
        }
    }
};

JpegEncoder& Encoder() {
    thread_local JpegEncoder encoder;
    return encoder;
}

// Returns the owning slot rather than the bare handle, so that ResetDecompressor can swap the
// handle in place.
TjHandle& DecompressorSlot() {
    thread_local TjHandle decoder{tjInitDecompress()};
    return decoder;
}

tjhandle Decompressor() {
    return DecompressorSlot().handle;
}

// NOTE: after a failure a TurboJPEG handle may keep the aborted decoder's state and refuse the
// next, valid image; a fresh handle is cheap next to a damaged file.
void ResetDecompressor() {
    // Handles obtained from Decompressor before this call are dead afterwards, and so is error
    // text still held by them.
    TjHandle& slot = DecompressorSlot();
    if (slot.handle != nullptr) {
        tjDestroy(slot.handle);
    }
    slot.handle = tjInitDecompress();
}

// Replaces only the handle; the output buffer stays, as a failed compression does not affect its
// use.
void ResetCompressor(JpegEncoder& enc) {
    if (enc.tj.handle != nullptr) {
        tjDestroy(enc.tj.handle);
    }
    enc.tj.handle = tjInitCompress();
}

int ToTjSubsampling(JpegSubsampling s) {
    switch (s) {
    case JpegSubsampling::S444:
        return TJSAMP_444;
    case JpegSubsampling::S422:
        return TJSAMP_422;
    // Leaves the switch for the shared return, so a value outside the enum also gives 4:2:0.
    case JpegSubsampling::S420:
        break;
    }
    return TJSAMP_420;
}

RenderResult<std::vector<uint8_t>> Compress(const uint8_t* pixels, int width, int pitch, int height,
                                            int pixelFormat, const JpegOptions& options) {
    if (width <= 0 || height <= 0) {
        return Fail("EncodeJpeg: cannot encode an empty " + SizeText(width, height) + " image");
    }
    JpegEncoder& enc = Encoder();
    if (enc.tj.handle == nullptr) {
        return Fail("EncodeJpeg: the JPEG compressor could not be created");
    }
    const int subsampling = ToTjSubsampling(options.subsampling);
    // The largest size a JPEG with these dimensions and subsampling can reach, so the compressor
    // never needs to grow the buffer.
    const unsigned long worst = tjBufSize(width, height, subsampling);
    if (worst == static_cast<unsigned long>(-1)) {
        return Fail("EncodeJpeg: image of " + SizeText(width, height) + " is too large");
    }
    // The buffer only grows: a small image after a large one reuses it. The old one is freed
    // first, as its contents are not needed and holding both would raise peak memory.
    if (enc.capacity < worst) {
        if (enc.buffer != nullptr) {
            tjFree(enc.buffer);
        }
        enc.buffer = tjAlloc(static_cast<int>(worst));
        // Keeps capacity in step with the pointer, so after a failed allocation the next call
        // tries again.
        enc.capacity = enc.buffer != nullptr ? worst : 0;
        if (enc.buffer == nullptr) {
            return Fail("EncodeJpeg: out of memory for " + SizeText(width, height));
        }
    }
    unsigned char* out = enc.buffer;
    // Passed in as the room available and set by the call to the bytes written. A local copy keeps
    // enc.capacity from shrinking to the length of this JPEG.
    unsigned long size = enc.capacity;
    const int quality = std::clamp(options.quality, 1, 100);
    if (tjCompress2(enc.tj.handle, pixels, width, pitch, height, pixelFormat, &out, &size, subsampling,
                    quality, TJFLAG_NOREALLOC) != 0) {
        // The text must be copied out before the reset destroys the handle it is read from.
        std::string message = std::string("EncodeJpeg: ") + tjGetErrorStr2(enc.tj.handle);
        ResetCompressor(enc);
        return Fail(message);
    }
    // Copied out because the next encode on this thread overwrites the buffer.
    return std::vector<uint8_t>(out, out + size);
}

// ---- libspng ----------------------------------------------------------------------------------

struct SpngContext {
    spng_ctx* ctx;
    explicit SpngContext(int flags) : ctx(spng_ctx_new(flags)) {}
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
    ~SpngContext() {
        if (ctx != nullptr) {
            spng_ctx_free(ctx);
        }
    }
};

bool IsPng(std::span<const uint8_t> b) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool IsJpeg(std::span<const uint8_t> b) {
    // The start-of-image marker ff d8, then the ff that opens the next marker. The length test
    // comes first so that short input is never indexed past its end.
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

} // namespace

// ---- JPEG -----------------------------------------------------------------------------------

RenderResult<std::vector<uint8_t>> EncodeJpeg(std::span<const uint8_t> pixels, int width, int height,
                                              TextureFormat format, const JpegOptions& options) {
    const int pitch = width * BytesPerPixel(format);
    // Negative sizes are ruled out before the product is formed as size_t. A 100 x 50 RGB24 image
    // has a pitch of 300 and needs 15000 bytes; a longer span is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(pitch) * height) {
        return Fail("EncodeJpeg: " + std::to_string(pixels.size()) + " bytes do not hold a " +
                    SizeText(width, height) + " image");
    }
    const int pf = format == TextureFormat::RGBA32 ? TJPF_RGBA : TJPF_RGB;
    return Compress(pixels.data(), width, pitch, height, pf, options);
}

RenderResult<std::vector<uint8_t>> EncodeJpeg(const Texture& texture, const JpegOptions& options) {
    return EncodeJpeg(texture.pixels(), texture.width(), texture.height(), texture.format(), options);
}

RenderResult<std::vector<uint8_t>> EncodeJpeg(const RenderTexture& texture, const JpegOptions& options) {
    const int w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0) {
        return Fail("EncodeJpeg: cannot encode an empty render texture");
    }
    const Detail::RenderSurface& surface = texture.Surface();
    const uint8_t* data = surface.Data();
    const int stride = surface.Stride();
    // Opaque premultiplied pixels equal straight ones, so the encoder can read the surface's
    // native-endian words as they are.
    if (Detail::AllOpaque(data, stride, w, h)) {
        // The colour word 0xFF112233 lies in memory as 33 22 11 FF on a little-endian machine,
        // which is BGRX, and as FF 11 22 33 on a big-endian one, which is XRGB.
        const int pf = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
        return Compress(data, w, stride, h, pf, options);
    }
    // With some transparency the stored colours are premultiplied, so straight ones are read into
    // a packed copy with 3 bytes per pixel and no row padding.
    std::vector<uint8_t> rgb = texture.ReadPixels(TextureFormat::RGB24);
    return Compress(rgb.data(), w, w * 3, h, TJPF_RGB, options);
}

RenderResult<Texture> DecodeJpeg(std::span<const uint8_t> bytes, TextureFormat format) {
    if (bytes.empty()) {
        return Fail("DecodeJpeg: no bytes");
    }
    if (!IsJpeg(bytes)) {
        return Fail("DecodeJpeg: the bytes do not start with a JPEG marker");
    }
    tjhandle tj = Decompressor();
    if (tj == nullptr) {
        return Fail("DecodeJpeg: the JPEG decompressor could not be created");
    }
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &subsampling, &colorspace) != 0) {
        std::string message = std::string("DecodeJpeg: bad header: ") + tjGetErrorStr2(tj);
        ResetDecompressor();
        return Fail(message);
    }
    // Must come before the texture is made, since the header alone decides how much memory that
    // takes.
    if (!DecodableSize(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) {
        return Fail("DecodeJpeg: declared size " + SizeText(w, h) + " is too large");
    }
    Texture texture(w, h, format);
    auto pixels = texture.MutablePixels();
    // The decoder writes straight into the texture, row by row at its stride. For RGBA the alpha
    // byte is filled with 255, as JPEG has none.
    const int pf = format == TextureFormat::RGBA32 ? TJPF_RGBA : TJPF_RGB;
    // Stop on warnings too: a truncated file only raises a "premature end" warning and would
    // otherwise come back half grey as if it were fine.
    if (tjDecompress2(tj, bytes.data(), bytes.size(), pixels.data(), w, texture.stride(), h, pf,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        // The partly filled texture is dropped on return, so callers never see half an image.
        std::string message = std::string("DecodeJpeg: ") + tjGetErrorStr2(tj);
        ResetDecompressor();
        return Fail(message);
    }
    return texture;
}

// ---- PNG ------------------------------------------------------------------------------------

RenderResult<std::vector<uint8_t>> EncodePng(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        return Fail("EncodePng: cannot encode an empty texture");
    }
    SpngContext enc(SPNG_CTX_ENCODER);
    if (enc.ctx == nullptr) {
        return Fail("EncodePng: the PNG encoder could not be created");
    }
    // Has to be set before encoding starts; it makes libspng collect the file in memory for the
    // buffer call below.
    spng_set_option(enc.ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // Zeroed fields matter: they select the standard compression and filter methods and no
    // interlacing.
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(texture.width());
    ihdr.height = static_cast<uint32_t>(texture.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = texture.format() == TextureFormat::RGBA32 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                                                : SPNG_COLOR_TYPE_TRUECOLOR;
    int err = spng_set_ihdr(enc.ctx, &ihdr);
    if (err == 0) {
        // The format flag says the pixels already match the header's layout, so nothing is
        // converted and the byte count must fit exactly. Finalize writes the closing chunk,
        // without which there is no complete file to fetch.
        err = spng_encode_image(enc.ctx, texture.pixels().data(), texture.pixels().size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
    }
    if (err != 0) {
        return Fail(std::string("EncodePng: ") + spng_strerror(err));
    }
    size_t size = 0;
    void* png = spng_get_png_buffer(enc.ctx, &size, &err);
    if (png == nullptr) {
        return Fail(std::string("EncodePng: ") + spng_strerror(err));
    }
    std::vector<uint8_t> out(static_cast<uint8_t*>(png), static_cast<uint8_t*>(png) + size);
    // libspng hands over ownership of the buffer, which comes from malloc, so it is released with
    // free once copied.
    std::free(png);
    return out;
}

RenderResult<Texture> DecodePng(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return Fail("DecodePng: no bytes");
    }
    if (!IsPng(bytes)) {
        return Fail("DecodePng: the bytes do not start with the PNG signature");
    }
    SpngContext dec(0);
    if (dec.ctx == nullptr) {
        return Fail("DecodePng: the PNG decoder could not be created");
    }
    // Limits only work if set before the header is read. They cover each side; the total pixel
    // count is checked separately below.
    spng_set_image_limits(dec.ctx, kMaxTextureSide, kMaxTextureSide);
    // Text and other ancillary chunks are tiny in real files; a chunk claiming more is damage.
    spng_set_chunk_limits(dec.ctx, 16u << 20, 16u << 20);
    // The context reads from these bytes without copying them, so they have to outlive it, as the
    // caller's span does here.
    spng_set_png_buffer(dec.ctx, bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    int err = spng_get_ihdr(dec.ctx, &ihdr);
    if (err != 0) {
        return Fail(std::string("DecodePng: bad header: ") + spng_strerror(err));
    }
    if (!DecodableSize(ihdr.width, ihdr.height)) {
        return Fail("DecodePng: declared size " + SizeText(ihdr.width, ihdr.height) + " is too large");
    }
    size_t size = 0;
    err = spng_decoded_image_size(dec.ctx, SPNG_FMT_RGBA8, &size);
    Texture texture(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), TextureFormat::RGBA32);
    // Both sides must agree on the size, 400 bytes for 10 x 10 RGBA. A mismatch is turned into a
    // libspng error code so that it leaves through the same exit as the others.
    if (err == 0 && size != texture.pixels().size()) {
        err = SPNG_EOVERFLOW;
    }
    if (err == 0) {
        auto pixels = texture.MutablePixels();
        // Palette, grey and 16-bit images are all converted to 8-bit RGBA, and the flag turns a
        // transparency chunk into alpha values.
        err = spng_decode_image(dec.ctx, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (err != 0) {
        return Fail(std::string("DecodePng: ") + spng_strerror(err));
    }
    return texture;
}

RenderResult<Texture> DecodeImage(std::span<const uint8_t> bytes) {
    if (IsPng(bytes)) {
        return DecodePng(bytes);
    }
    if (IsJpeg(bytes)) {
        // The format is given because DecodeJpeg defaults to RGB24, while this function returns
        // RGBA32 for either kind.
        return DecodeJpeg(bytes, TextureFormat::RGBA32);
    }
    return Fail("DecodeImage: " + std::to_string(bytes.size()) + " bytes are neither PNG nor JPEG");
}

// ---- Files ----------------------------------------------------------------------------------

RenderResult<std::vector<uint8_t>> ReadFileBytes(const std::string& path, FileKind kind) {
    auto bytes = ReadWholeFile(path, kind);
    if (!bytes) {
        return Fail("ReadFileBytes: '" + path + "' " + bytes.error());
    }
    // Moves the buffer out of the result, so a large file is not copied.
    return std::move(bytes).value();
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
    // Binary mode keeps newline bytes untouched on every platform. Truncation happens on opening,
    // before the first new byte is written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("WriteFileBytes: cannot write '" + path + "'");
        return false;
    }
    return true;
}

} // namespace Engine
