/*
 * Decides whether an object may react to input or be hit by pointers by climbing from it through
 * its ancestors, and registers the fader's fields and setters by name. Both queries skip faders
 * that aren't active and enabled; the first one that refuses or cuts off its parents settles the
 * answer, and reaching the top means yes.
 */
#include "engine/ui/group_fader.h"

#include "engine/math/mathf.h"

namespace Engine {

// The fields are private, so this friend struct hands their member pointers to the registration
// below.
struct GroupFaderFields {
    static constexpr auto alpha = &GroupFader::m_alpha;
    static constexpr auto interactable = &GroupFader::m_interactable;
    static constexpr auto blocksRaycasts = &GroupFader::m_blocksRaycasts;
    static constexpr auto ignoreParentGroups = &GroupFader::m_ignoreParentGroups;
};

} // namespace Engine

using Engine::GroupFader;
using Engine::GroupFaderFields;

ORVALE_REGISTER_TYPE(GroupFader, "Engine.GroupFader") {
    type.Field("alpha", GroupFaderFields::alpha)
        .Field("interactable", GroupFaderFields::interactable)
        .Field("blocksRaycasts", GroupFaderFields::blocksRaycasts)
        .Field("ignoreParentGroups", GroupFaderFields::ignoreParentGroups)
        .Operation("SetAlpha", &GroupFader::SetAlpha)
        .Operation("SetInteractable", &GroupFader::SetInteractable)
        .Operation("SetBlocksRaycasts", &GroupFader::SetBlocksRaycasts);
}

namespace Engine {

void GroupFader::SetAlpha(float alpha) {
    m_alpha = Clamp01(alpha);
}

bool GroupFader::AllowsInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (GroupFader* f : o->GetComponents<GroupFader>()) {
            if (!f->isActiveAndEnabled())
                continue;
            // Tested before the ignore flag, so a fader with both set still refuses for its own
            // subtree.
            if (!f->m_interactable)
                return false;
            if (f->m_ignoreParentGroups)
                return true;
        }
    return true;
}

bool GroupFader::AllowsRaycasts(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (GroupFader* f : o->GetComponents<GroupFader>()) {
            if (!f->isActiveAndEnabled())
                continue;
            if (!f->m_blocksRaycasts)
                return false;
            // Ends the whole climb: later faders on this same object go unread too, not just those
            // on ancestors.
            if (f->m_ignoreParentGroups)
                return true;
        }
    return true;
}

} // namespace Engine
