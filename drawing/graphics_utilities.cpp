/*
 * Moves pictures between render textures, sprites, encoded bytes and files. The overloads are
 * layered: the render texture versions first read the pixels back with GetImageTexture2D and then
 * go on with the texture or its bytes, and every save ends in the SaveImage overload that takes a
 * span, which does the file work. Failures are logged where they are found and travel up as null,
 * absent bytes or false. No state is kept between calls.
 */
#include "drawing/graphics_utilities.h"

#include "engine/core/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

using Engine::Log;
using Engine::RenderTexture;
using Engine::Texture;
using Engine::TextureFormat;

namespace Orvale::Utilities {

namespace {

constexpr std::string_view kTag = "[GraphicsUtilities] ";

void Error(std::string_view message) {
    Log::Error(std::string(kTag) + std::string(message));
}

// Turns an encoder result into optional bytes. The caller's name goes in front of the error, so
// the log tells which operation failed.
ImageBytes FromResult(Engine::RenderResult<std::vector<uint8_t>> result, std::string_view what) {
    if (!result) {
        Error(std::string(what) + ": " + result.error());
        return std::nullopt;
    }
    return std::move(*result);
}

} // namespace

std::shared_ptr<Texture> GraphicsUtilities::GetImageTexture2D(const RenderTexture* renderTexture) {
    // A zero side counts as missing, so no empty texture is passed on to the encoders.
    if (!renderTexture || renderTexture->width() == 0 || renderTexture->height() == 0) {
        Error("GetImageTexture2D: no render texture");
        return nullptr;
    }
    const int w = renderTexture->width(), h = renderTexture->height();
    auto texture = std::make_shared<Texture>(w, h, TextureFormat::RGBA32);
    // ReadPixels reads from the active render texture, which is shared state. It is therefore
    // remembered, switched for the read and put back, so rendering code around this call keeps its
    // own.
    RenderTexture* previous = RenderTexture::GetActive();
    // SetActive wants a non-const pointer; the render texture is only read here.
    RenderTexture::SetActive(const_cast<RenderTexture*>(renderTexture));
    texture->ReadPixels(Engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    texture->Apply();
    RenderTexture::SetActive(previous);
    return texture;
}

std::shared_ptr<Texture> GraphicsUtilities::GetImageTexture2D(const Engine::Sprite* sprite) {
    if (!sprite) {
        Error("GetImageTexture2D: no sprite");
        return nullptr;
    }
    auto source = sprite->texture();
    if (!source) {
        Error("GetImageTexture2D: the sprite has no picture");
        return nullptr;
    }
    // Cuts toward zero and never goes below it: a width of 12.7 gives 12, and a negative one gives
    // 0.
    const int w = std::max(0, static_cast<int>(std::trunc(sprite->rect().width)));
    const int h = std::max(0, static_cast<int>(std::trunc(sprite->rect().height)));
    auto texture = std::make_shared<Texture>(w, h, TextureFormat::RGBA32);
    // Both buffers now hold 4 bytes per pixel, which the offsets in the copy loop rely on.
    const std::vector<uint8_t> pixels = source->ConvertedPixels(TextureFormat::RGBA32);
    std::span<uint8_t> out = texture->MutablePixels();
    // Only the part of the block that lies inside the source is copied; the rest stays clear.
    const int cw = std::min(w, source->width()), ch = std::min(h, source->height());
    // Copied row by row because the row lengths differ. With a source 64 wide and a sprite 16
    // wide, row 2 starts at byte 512 in the source and at byte 128 in the copy.
    for (int y = 0; y < ch; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * source->width() * 4, cw * 4,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    texture->Apply();
    return texture;
}

ImageBytes GraphicsUtilities::GetImageBytes(const Texture* texture) {
    if (!texture) {
        Error("GetImageBytes: no texture");
        return std::nullopt;
    }
    return FromResult(Engine::EncodePng(*texture), "GetImageBytes");
}

ImageBytes GraphicsUtilities::GetImageBytes(const RenderTexture* renderTexture) {
    auto texture = GetImageTexture2D(renderTexture);
    // A null texture has already been logged by the read-back, so nothing is added here.
    return texture ? GetImageBytes(texture.get()) : std::nullopt;
}

ImageBytes GraphicsUtilities::GetJpegImageBytes(const Texture* texture) {
    if (!texture) {
        Error("GetJpegImageBytes: no texture");
        return std::nullopt;
    }
    return FromResult(Engine::EncodeJpeg(*texture, Engine::JpegOptions{.quality = 75}), "GetJpegImageBytes");
}

ImageBytes GraphicsUtilities::GetJpegImageBytes(const RenderTexture* renderTexture) {
    auto texture = GetImageTexture2D(renderTexture);
    return texture ? GetJpegImageBytes(texture.get()) : std::nullopt;
}

bool GraphicsUtilities::SaveImage(std::span<const uint8_t> bytes, const std::filesystem::path& path) {
    if (path.empty()) {
        Error("SaveImage: no path");
        return false;
    }
    // A bare file name has no parent, so there is no folder to make.
    if (path.has_parent_path())
        if (auto made = Engine::FileSystem::CreateFolders(path.parent_path()); !made) {
            Error("SaveImage: " + made.error());
            return false;
        }
    // Must follow the folder step, since the file is created inside that folder.
    if (auto written = Engine::FileSystem::CreateOrReplaceFile(path, bytes); !written) {
        Error("SaveImage: " + written.error());
        return false;
    }
    return true;
}

bool GraphicsUtilities::SaveImage(const ImageBytes& bytes, const std::filesystem::path& path) {
    if (!bytes) {
        Error("SaveImage: no picture bytes for \"" + path.generic_string() + "\"");
        return false;
    }
    // The explicit span picks the overload that writes. A plain vector converts both to a span and
    // to ImageBytes, so the call would be ambiguous.
    return SaveImage(std::span<const uint8_t>(*bytes), path);
}

bool GraphicsUtilities::SaveImage(const RenderTexture* renderTexture, const std::filesystem::path& path) {
    // When the read-back fails, the log gets two entries: the cause from GetImageTexture2D, then
    // the path from SaveImage.
    return SaveImage(GetImageBytes(renderTexture), path);
}

bool GraphicsUtilities::SaveJpegImage(const Texture* texture, const std::filesystem::path& path) {
    return SaveImage(GetJpegImageBytes(texture), path);
}

bool GraphicsUtilities::SaveJpegImage(const RenderTexture* renderTexture, const std::filesystem::path& path) {
    return SaveImage(GetJpegImageBytes(renderTexture), path);
}

std::shared_ptr<Texture> GraphicsUtilities::LoadImage(const std::filesystem::path& path) {
    // Tested ahead of the read so that a missing file gets its own message, distinct from one that
    // exists but cannot be read.
    if (!Engine::FileSystem::FileExists(path)) {
        Error("LoadImage: no file \"" + path.generic_string() + "\"");
        return nullptr;
    }
    auto bytes = Engine::FileSystem::ReadAllBytes(path);
    if (!bytes) {
        Error("LoadImage: " + bytes.error());
        return nullptr;
    }
    auto decoded = Engine::DecodeImage(*bytes);
    if (!decoded) {
        Error("LoadImage: \"" + path.generic_string() + "\" is not a picture: " + decoded.error());
        return nullptr;
    }
    // The decoded texture is moved into the shared one, as it is not needed here again.
    return std::make_shared<Texture>(std::move(*decoded));
}

void GraphicsUtilities::CleanBlackAndWhiteTexture(Texture* texture, int threshold) {
    if (!texture) {
        Error("CleanBlackAndWhiteTexture: no texture");
        return;
    }
    const int n = BytesPerPixel(texture->format());
    std::span<uint8_t> px = texture->MutablePixels();
    // Steps by whole pixels and stops before an incomplete one: with 10 bytes and 4 per pixel, i
    // takes 0 and 4, and the last 2 bytes stay as they were.
    for (size_t i = 0; i + static_cast<size_t>(n) <= px.size(); i += static_cast<size_t>(n)) {
        // All three channels must reach the threshold. At 128, (200, 130, 128) turns white and
        // (255, 255, 127) turns black; a threshold of 0 turns everything white.
        const bool white = px[i] >= threshold && px[i + 1] >= threshold && px[i + 2] >= threshold;
        const uint8_t v = white ? 255 : 0;
        px[i] = px[i + 1] = px[i + 2] = v;
        // Only four-byte pixels have a fourth byte to fill; in a three-byte format, i + 3 would
        // already be the next pixel.
        if (n == 4)
            px[i + 3] = 255;
    }
}

} // namespace Orvale::Utilities
