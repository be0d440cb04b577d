#pragma once
// The raw image ("Engine.UIRawImage"): a texture or a render texture (a camera's picture) drawn
// over the object's rectangle, showing the `uvRect` part of it (0..1, y from the top).

#include "engine/math/rect.h"
#include "engine/ui/graphic.h"

#include <memory>

namespace Engine {

class RenderTexture;
class Texture;

class UIRawImage : public Graphic {
public:
    UIRawImage() = default;
    UIRawImage(const UIRawImage& other) = default;

    /// The texture shown (when no render texture is set).
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { m_texture = std::move(texture); }
    /// The render texture shown; it wins over the texture.
    const std::shared_ptr<RenderTexture>& renderTexture() const { return m_renderTexture; }
    void SetRenderTexture(std::shared_ptr<RenderTexture> texture) { m_renderTexture = std::move(texture); }
    /// The part of the picture shown, 0..1 with y from the top.
    Rect uvRect() const { return m_uvRect; }
    void SetUvRect(Rect uv) { m_uvRect = uv; }

    /// Resizes the rectangle to the picture's pixel size (one pixel per canvas unit).
    void SetNativeSize();

    void PopulateDrawList(Detail::DrawListBuilder& builder) override;

private:
    friend struct UIRawImageFields;
    std::shared_ptr<Texture> m_texture;
    std::shared_ptr<RenderTexture> m_renderTexture;
    Rect m_uvRect{0, 0, 1, 1};
};

} // namespace Engine
