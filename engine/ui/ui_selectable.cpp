/*
 * Turns pointer events, the interactable flag and group faders into a tint on the target graphic.
 * Handlers and setters change flags or colours, then call ApplyState, which takes the colour from
 * StateColor and either writes it at once or starts a fade. EveryFrame checks the state again and
 * carries a running fade on. A graphic goes back to a white tint when the control is disabled or
 * given another target.
 */
#include "engine/ui/ui_selectable.h"

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group_fader.h"

using Engine::ColorBlock;
using Engine::UISelectable;

ORVALE_REGISTER_TYPE(ColorBlock, "Engine.ColorBlock") {
    type.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

namespace Engine {

// Takes the private members' addresses as a friend, so the registration below can name them.
struct UISelectableFields {
    static constexpr auto interactable = &UISelectable::m_interactable;
    static constexpr auto targetGraphic = &UISelectable::m_targetGraphic;
    static constexpr auto colors = &UISelectable::m_colors;
};

} // namespace Engine

using Engine::UISelectableFields;

ORVALE_REGISTER_TYPE(UISelectable, "Engine.UISelectable") {
    type.Field("interactable", UISelectableFields::interactable)
        .Field("targetGraphic", UISelectableFields::targetGraphic)
        .Field("colors", UISelectableFields::colors)
        .Operation("SetInteractable", &UISelectable::SetInteractable);
}

namespace Engine {

// Pointer flags and fade progress are not copied: a copy starts unhovered, unpressed and with no
// fade running.
UISelectable::UISelectable(const UISelectable& other)
    : Component(other), m_interactable(other.m_interactable), m_targetGraphic(other.m_targetGraphic),
      m_colors(other.m_colors) {}

void UISelectable::OnCreation() {
    // Without a wired target the control tints the graphic on its own object.
    if (m_targetGraphic.IsNull())
        m_targetGraphic = GetComponent<Graphic>();
}

// Must be instant: OnDisabled whitened the graphic but left m_fadeTo alone, so a fading call could
// find its target unchanged and do nothing.
void UISelectable::OnEnabled() {
    ApplyState(true);
}

void UISelectable::OnDisabled() {
    m_pointerInside = false;
    m_pointerDown = false;
    if (Graphic* g = targetGraphic())
        g->SetStateTint(ColorRGBA::White());
}

bool UISelectable::IsInteractable() const {
    return m_interactable && GroupFader::AllowsInteraction(sceneObject());
}

void UISelectable::SetInteractable(bool interactable) {
    if (m_interactable == interactable)
        return;
    m_interactable = interactable;
    // Drops the press, so the control doesn't look pressed when switched on again; hover is kept.
    if (!interactable)
        m_pointerDown = false;
    ApplyState(false);
}

Graphic* UISelectable::targetGraphic() const {
    return m_targetGraphic.Get();
}

void UISelectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = targetGraphic())
        old->SetStateTint(ColorRGBA::White());
    m_targetGraphic = graphic;
    ApplyState(true);
}

void UISelectable::SetColors(const ColorBlock& colors) {
    m_colors = colors;
    ApplyState(true);
}

// The order is the priority: disabled hides a press, and a press hides hover, even after the
// pointer has left.
SelectionState UISelectable::currentSelectionState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown)
        return SelectionState::Pressed;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

ColorRGBA UISelectable::StateColor() const {
    ColorRGBA c = m_colors.normalColor;
    switch (currentSelectionState()) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        c = m_colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = m_colors.pressedColor;
        break;
    case SelectionState::Selected:
        c = m_colors.selectedColor;
        break;
    case SelectionState::Disabled:
        c = m_colors.disabledColor;
        break;
    }
    c = c * m_colors.colorMultiplier;
    // Only alpha is capped: an alpha of 0.5 with a multiplier of 3 ends at 1.
    c.a = std::min(c.a, 1.0f);
    return c;
}

void UISelectable::ApplyState(bool instant) {
    Graphic* g = targetGraphic();
    if (!g)
        return;
    const ColorRGBA target = StateColor();
    if (instant || m_colors.fadeDuration <= 0 || !isActiveAndEnabled()) {
        g->SetStateTint(target);
        m_fadeTo = target;
        m_fading = false;
        return;
    }
    // EveryFrame asks again each frame; without this exit a running fade would restart from time
    // zero and never finish.
    if (target == m_fadeTo)
        return;
    // Starting from the tint shown now keeps a fade reversed halfway from jumping.
    m_fadeFrom = g->stateTint();
    m_fadeTo = target;
    m_fadeTime = 0;
    m_fading = true;
}

void UISelectable::EveryFrame() {
    Graphic* g = targetGraphic();
    if (!g)
        return;
    // Interactability may change through a group fader, which does not tell the control.
    ApplyState(false);
    if (!m_fading)
        return;
    Runtime* rt = Runtime::CurrentOrNull();
    m_fadeTime += rt ? rt->realDelta() : 0.0f;
    // The duration is above zero here, since ApplyState ends any fade when it is not. With 0.1 s,
    // 0.025 s elapsed gives t = 0.25.
    const float t = m_fadeTime / m_colors.fadeDuration;
    g->SetStateTint(ColorRGBA::Lerp(m_fadeFrom, m_fadeTo, t));
    if (t >= 1)
        m_fading = false;
}

void UISelectable::OnPointerDown(PointerEvent&) {
    if (!IsInteractable())
        return;
    m_pointerDown = true;
    ApplyState(false);
}

// Release and exit clear their flags even while the control is not interactable, so neither
// sticks.
void UISelectable::OnPointerUp(PointerEvent&) {
    m_pointerDown = false;
    ApplyState(false);
}

void UISelectable::OnPointerEnter(PointerEvent&) {
    m_pointerInside = true;
    ApplyState(false);
}

void UISelectable::OnPointerExit(PointerEvent&) {
    m_pointerInside = false;
    ApplyState(false);
}

} // namespace Engine
