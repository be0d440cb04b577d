/*
 * Hands the draw list one picture, or a plain coloured rectangle when none is set. Drawing and
 * native sizing both prefer the render texture to the texture, and must keep the same order so
 * that the size matches the picture shown.
 */
#include "engine/ui/ui_raw_image.h"

#include "engine/render/texture.h"
#include "engine/ui/internal/draw_list.h"
#include "engine/ui/ui_rect.h"

namespace Engine {

// Lets the registration below reach the private members through friendship.
struct UIRawImageFields {
    static constexpr auto texture = &UIRawImage::m_texture;
    static constexpr auto uvRect = &UIRawImage::m_uvRect;
    static constexpr auto renderTexture = &UIRawImage::m_renderTexture;
};

} // namespace Engine

using Engine::Graphic;
using Engine::UIRawImage;
using Engine::UIRawImageFields;

ORVALE_REGISTER_TYPE(UIRawImage, "Engine.UIRawImage") {
    type.Base<Graphic>()
        .Field("texture", UIRawImageFields::texture)
        .Field("uvRect", UIRawImageFields::uvRect)
        .Field("renderTexture", UIRawImageFields::renderTexture)
        .Operation("SetNativeSize", &UIRawImage::SetNativeSize);
}

namespace Engine {

// Leaves the rectangle as it is when neither picture is set.
void UIRawImage::SetNativeSize() {
    UIRect* r = uiRect();
    if (!r)
        return;
    Vec2 size;
    if (m_renderTexture)
        size = {static_cast<float>(m_renderTexture->width()), static_cast<float>(m_renderTexture->height())};
    else if (m_texture)
        size = {static_cast<float>(m_texture->width()), static_cast<float>(m_texture->height())};
    else
        return;
    // Only the shown part counts: a 512×256 picture with a uvRect of width 0.5 and height 1 gives
    // 256×256.
    size = {size.x * m_uvRect.width, size.y * m_uvRect.height};
    r->SetSizeWithCurrentAnchors(RectAxis::Horizontal, size.x);
    r->SetSizeWithCurrentAnchors(RectAxis::Vertical, size.y);
}

void UIRawImage::PopulateDrawList(Detail::DrawListBuilder& b) {
    UIRect* r = uiRect();
    if (!r)
        return;
    const Rect rect = r->rect();
    const ColorRGBA color = DrawColor(b.groupAlpha);
    if (m_renderTexture)
        b.AddRenderTexture(m_renderTexture, rect, color, m_uvRect);
    else if (m_texture)
        b.AddTexture(m_texture, rect, color, m_uvRect);
    else
        b.AddRect(rect, color);
}

} // namespace Engine
