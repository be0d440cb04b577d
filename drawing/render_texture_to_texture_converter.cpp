/*
 * Passes a render texture through the GraphicsUtilities read-back and raises the resulting texture
 * as an event, for a listener to take further.
 */
#include "drawing/render_texture_to_texture_converter.h"

#include "drawing/graphics_utilities.h"

using Orvale::Utilities::RenderTextureToTextureConverter;

ORVALE_REGISTER_TYPE(RenderTextureToTextureConverter, "Orvale.Utilities.RenderTextureToTextureConverter") {
    type.Field("textureConvertedEvent", &RenderTextureToTextureConverter::textureConvertedEvent)
        .Operation("Convert", &RenderTextureToTextureConverter::Convert);
}

namespace Orvale::Utilities {

void RenderTextureToTextureConverter::Convert(std::shared_ptr<Engine::RenderTexture> renderTexture) {
    if (!renderTexture)
        return;
    // The same read-back as GraphicsUtilities: active render texture saved and restored.
    std::shared_ptr<Engine::Texture> texture = GraphicsUtilities::GetImageTexture2D(renderTexture.get());
    // A read-back that yields no texture ends the call here, so listeners are not invoked with
    // null.
    if (!texture)
        return;
    textureConvertedEvent.Invoke(texture);
}

} // namespace Orvale::Utilities
