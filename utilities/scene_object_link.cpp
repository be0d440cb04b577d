/*
 * Resolves a link lazily: the stored reference is tried first, then a lookup by name, whose result
 * is stored and announced.
 */
#include "utilities/scene_object_link.h"

#include "engine/core/component.h"
#include "engine/core/runtime.h"

using Orvale::Utilities::SceneObjectLink;

ORVALE_REGISTER_TYPE(SceneObjectLink, "Orvale.Utilities.SceneObjectLink") {
    type.Field("linkedSceneObject", &SceneObjectLink::linkedSceneObject).Field("tagOrName", &SceneObjectLink::tagOrName);
}

namespace Orvale::Utilities {

Engine::SceneObject* SceneObjectLink::LinkedSceneObject() {
    if (Engine::SceneObject* o = linkedSceneObject.Get())
        return o;
    Engine::SceneObject* found = FindSceneObject();
    // Stored before the announcement, so a listener that reads the link again gets the object at
    // once instead of starting a second lookup and a nested notification.
    linkedSceneObject = found;
    NotifySceneObjectFoundIfNeeded(found);
    return found;
}

Engine::SceneObject* SceneObjectLink::FindSceneObject() const {
    if (tagOrName.empty())
        return nullptr;
    Engine::Runtime* rt = Engine::Runtime::CurrentOrNull();
    return rt ? rt->FindObject(tagOrName) : nullptr;
}

void SceneObjectLink::NotifySceneObjectFoundIfNeeded(Engine::SceneObject* found) {
    if (found)
        Events::Notify(SceneObjectFound, *this, found);
}

} // namespace Orvale::Utilities
