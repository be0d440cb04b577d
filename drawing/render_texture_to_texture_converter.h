#pragma once
// RenderTextureToTextureConverter ("Orvale.Utilities.RenderTextureToTextureConverter"): reads a
// render texture back into a new RGBA32 texture and hands it on through textureConvertedEvent.

#include "engine/core/component.h"
#include "engine/core/wired_event.h"
#include "engine/render/texture.h"

#include <memory>

namespace Orvale::Utilities {

class RenderTextureToTextureConverter : public Engine::Component {
public:
    /// Raised with each converted texture.
    Engine::WiredEvent<std::shared_ptr<Engine::Texture>> textureConvertedEvent;

    /// Copies the render texture's pixels into a new texture of its size (the active render texture
    /// is kept as it was) and raises textureConvertedEvent; does nothing for a missing one.
    void Convert(std::shared_ptr<Engine::RenderTexture> renderTexture);
};

} // namespace Orvale::Utilities
