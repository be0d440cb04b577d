#pragma once
// The base of UI controls ("Engine.UISelectable"): an interactable flag and a colour per state
// (normal, highlighted, pressed, selected, disabled) that tints its target graphic, fading over
// the colour block's fade duration in real time. Group faders above can switch it off.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/pointer_event.h"

namespace Engine {

class Graphic;

/// The colours of a control's states; each multiplies the target graphic's own colour.
struct ColorBlock {
    ColorRGBA normalColor = ColorRGBA::White();
    ColorRGBA highlightedColor = ColorRGBA::FromBytes(245, 245, 245);
    ColorRGBA pressedColor = ColorRGBA::FromBytes(200, 200, 200);
    ColorRGBA selectedColor = ColorRGBA::FromBytes(245, 245, 245);
    ColorRGBA disabledColor = ColorRGBA::FromBytes(200, 200, 200, 128);
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

/// What a control is doing, for its look.
enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class UISelectable : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    UISelectable() = default;
    UISelectable(const UISelectable& other);

    /// Whether the control reacts; a non-interactable control shows its disabled colour.
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    /// Interactable itself and allowed by every group fader above.
    bool IsInteractable() const;
    /// The graphic the state colours tint (may be absent).
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& colors);
    /// The state the control shows now.
    SelectionState currentSelectionState() const;

    void OnPointerDown(PointerEvent& event) override;
    void OnPointerUp(PointerEvent& event) override;
    void OnPointerEnter(PointerEvent& event) override;
    void OnPointerExit(PointerEvent& event) override;

protected:
    void OnCreation() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void EveryFrame() override;
    /// Moves the target's tint towards the state's colour (at once when `instant`).
    void ApplyState(bool instant);
    /// The colour of the current state, times the colour multiplier.
    ColorRGBA StateColor() const;

    bool m_pointerInside = false;
    bool m_pointerDown = false;

private:
    friend struct UISelectableFields;
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    ColorBlock m_colors;
    // The tint being faded from and to.
    ColorRGBA m_fadeFrom = ColorRGBA::White();
    ColorRGBA m_fadeTo = ColorRGBA::White();
    float m_fadeTime = 0;
    bool m_fading = false;
};

} // namespace Engine
