#pragma once
// GraphicsUtilities: texture and picture-file operations of the utility library. A missing
// texture, sprite or byte array gives null (or does nothing), with an error on the log tagged
// "[GraphicsUtilities] ". Pictures are written atomically: a temporary file in the same folder,
// flushed to disk and renamed, so a failed write never replaces a good file.

#include "engine/render/texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Engine {
class Sprite;
} // namespace Engine

namespace Orvale::Utilities {

/// Byte arrays that may be absent (a missing picture gives no bytes at all, not an empty array).
using ImageBytes = std::optional<std::vector<uint8_t>>;

class GraphicsUtilities {
public:
    GraphicsUtilities() = delete;

    /// A new RGBA32 texture of the render texture's size holding its pixels; the active render
    /// texture is kept as it was. Null for a missing or empty render texture.
    static std::shared_ptr<Engine::Texture> GetImageTexture2D(const Engine::RenderTexture* renderTexture);
    /// A new RGBA32 texture of the sprite's rectangle size (cut to whole pixels) holding the block
    /// of that size at the origin (top-left) of the sprite's texture. Null for a missing sprite.
    static std::shared_ptr<Engine::Texture> GetImageTexture2D(const Engine::Sprite* sprite);

    /// The texture encoded as PNG.
    static ImageBytes GetImageBytes(const Engine::Texture* texture);
    /// The render texture's pixels encoded as PNG.
    static ImageBytes GetImageBytes(const Engine::RenderTexture* renderTexture);
    /// The texture encoded as JPEG at quality 75.
    static ImageBytes GetJpegImageBytes(const Engine::Texture* texture);
    /// The render texture's pixels encoded as JPEG at quality 75.
    static ImageBytes GetJpegImageBytes(const Engine::RenderTexture* renderTexture);

    /// Makes the folder of `path` if needed and creates or replaces the file with `bytes`, atomically.
    /// False (logged) when anything fails.
    static bool SaveImage(std::span<const uint8_t> bytes, const std::filesystem::path& path);
    /// SaveImage of the bytes when there are any; false (logged) for absent bytes.
    static bool SaveImage(const ImageBytes& bytes, const std::filesystem::path& path);
    /// Writes the render texture as a PNG file.
    static bool SaveImage(const Engine::RenderTexture* renderTexture, const std::filesystem::path& path);
    /// Writes the texture as a JPEG file (quality 75).
    static bool SaveJpegImage(const Engine::Texture* texture, const std::filesystem::path& path);
    /// Writes the render texture as a JPEG file (quality 75).
    static bool SaveJpegImage(const Engine::RenderTexture* renderTexture, const std::filesystem::path& path);

    /// A texture decoded from the PNG or JPEG file at `path`; null (logged) when the file is missing,
    /// cannot be read or does not decode.
    static std::shared_ptr<Engine::Texture> LoadImage(const std::filesystem::path& path);

    /// Makes every pixel opaque white when its red, green and blue bytes are all ≥ `threshold`
    /// (0 … 255; alpha is not looked at), else opaque black. The texture's pixels change in place;
    /// nothing else is refreshed (the caller applies them when needed).
    static void CleanBlackAndWhiteTexture(Engine::Texture* texture, int threshold);
};

} // namespace Orvale::Utilities
