/*
 * Encodes a texture through GraphicsUtilities and raises the JPEG bytes as an event.
 */
#include "drawing/texture_to_jpeg_converter.h"

#include "drawing/graphics_utilities.h"

using Orvale::Utilities::TextureToJpegConverter;

ORVALE_REGISTER_TYPE(TextureToJpegConverter, "Orvale.Utilities.TextureToJpegConverter") {
    type.Field("jpegConvertedEvent", &TextureToJpegConverter::jpegConvertedEvent)
        .Operation("Convert", &TextureToJpegConverter::Convert);
}

namespace Orvale::Utilities {

void TextureToJpegConverter::Convert(std::shared_ptr<Engine::Texture> texture) {
    if (!texture)
        return;
    ImageBytes jpeg = GraphicsUtilities::GetJpegImageBytes(texture.get());
    // Without an encoded result no event is raised; otherwise the bytes are moved out, which
    // spares a copy of the picture.
    if (!jpeg)
        return;
    jpegConvertedEvent.Invoke(std::move(*jpeg));
}

} // namespace Orvale::Utilities
