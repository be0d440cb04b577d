#pragma once
// The group fader ("Engine.GroupFader"): one alpha, interactable flag and raycast blocking for
// a whole subtree of UI objects.

#include "engine/core/component.h"

namespace Engine {

class GroupFader : public Component {
public:
    GroupFader() = default;
    GroupFader(const GroupFader& other) = default;

    /// Multiplies the alpha of every graphic in the subtree; kept in 0..1.
    float alpha() const { return m_alpha; }
    void SetAlpha(float alpha);
    /// When false, no control in the subtree reacts (they show their disabled look).
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    /// When false, pointers pass through the subtree's graphics to what lies below.
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }
    /// When true, faders above this one do not apply to the subtree.
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_ignoreParentGroups = ignore; }

    /// Whether the running faders on `object` and its ancestors allow controls to react.
    static bool AllowsInteraction(const SceneObject& object);
    /// Whether the running faders on `object` and its ancestors let pointers hit it.
    static bool AllowsRaycasts(const SceneObject& object);

private:
    friend struct GroupFaderFields;
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace Engine
