#pragma once
// TextureToJpegConverter ("Orvale.Utilities.TextureToJpegConverter"): encodes a texture as JPEG at
// quality 75 and hands the bytes on through jpegConvertedEvent.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/render/texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvale::Utilities {

class TextureToJpegConverter : public Engine::Component {
public:
    /// Raised with each JPEG.
    Engine::WiredEvent<std::vector<uint8_t>> jpegConvertedEvent;

    /// Encodes the texture and raises jpegConvertedEvent; does nothing for a missing texture (or one
    /// the encoder refuses, which is logged).
    void Convert(std::shared_ptr<Engine::Texture> texture);
};

} // namespace Orvale::Utilities
