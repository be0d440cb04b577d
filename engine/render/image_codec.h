#pragma once
// JPEG and PNG encoding and decoding of textures. Bad bytes give a RenderError (and a logged
// error), never a crash; images larger than kMaxTextureSide on a side are refused before decoding.

#include "engine/core/file_reader.h"
#include "engine/render/result.h"
#include "engine/render/texture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

/// Chroma subsampling of an encoded JPEG; 4:2:0 is the usual choice for photos and exports.
enum class JpegSubsampling { S444, S422, S420 };

/// How to encode a JPEG; defaults match the picture export.
struct JpegOptions {
    int quality = 75; // 1..100, clamped
    JpegSubsampling subsampling = JpegSubsampling::S420;
};

/// Encodes `width` × `height` pixels of `format` (top row first, rows packed) as a baseline JFIF JPEG.
RenderResult<std::vector<uint8_t>> EncodeJpeg(std::span<const uint8_t> pixels, int width, int height,
                                              TextureFormat format, const JpegOptions& options = {});
/// Encodes a texture as JPEG (alpha is dropped).
RenderResult<std::vector<uint8_t>> EncodeJpeg(const Texture& texture, const JpegOptions& options = {});
/// Encodes a render texture's straight colours as JPEG, reading its surface without an extra copy
/// when every pixel is opaque.
RenderResult<std::vector<uint8_t>> EncodeJpeg(const RenderTexture& texture, const JpegOptions& options = {});

/// Decodes JPEG bytes into a texture of `format`; truncated or damaged data is an error.
RenderResult<Texture> DecodeJpeg(std::span<const uint8_t> bytes, TextureFormat format = TextureFormat::RGB24);

/// Encodes a texture as an 8-bit RGBA or RGB PNG (by its format); lossless.
RenderResult<std::vector<uint8_t>> EncodePng(const Texture& texture);
/// Decodes PNG bytes of any colour type into an RGBA32 texture (straight alpha).
RenderResult<Texture> DecodePng(std::span<const uint8_t> bytes);

/// Decodes PNG or JPEG bytes, told apart by their signature, into an RGBA32 texture.
RenderResult<Texture> DecodeImage(std::span<const uint8_t> bytes);

/// Reads a whole file through the checked reader (regular files within the kind's size limit);
/// an error names the path.
RenderResult<std::vector<uint8_t>> ReadFileBytes(const std::string& path, FileKind kind = FileKind::Picture);
/// Writes `bytes` to `path` (replacing it); false and a logged error when that fails.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

} // namespace Engine
