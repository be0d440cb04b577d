#pragma once
// SceneObjectLink ("Orvale.Utilities.SceneObjectLink"): a reference to a scene object that is either
// set in scene data or found at run time by name, and that announces when it finds its object.
// Every read of a missing link repeats the lookup; a found object stays until it is destroyed.

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "utilities/events.h"

#include <string>
#include <vector>

namespace Orvale::Utilities {

class SceneObjectLink {
public:
    SceneObjectLink() = default;
    explicit SceneObjectLink(std::string name) : tagOrName(std::move(name)) {}

    /// The linked object; looked up by name (and announced when found) while it is missing.
    Engine::SceneObject* LinkedSceneObject();
    operator Engine::SceneObject*() { return LinkedSceneObject(); }
    const std::string& TagOrName() const { return tagOrName; }

    /// The active scene object named `tagOrName`; nothing when the name is empty or nobody has it.
    Engine::SceneObject* FindSceneObject() const;
    /// Raises SceneObjectFound(this, found) when `found` is present and someone listens.
    void NotifySceneObjectFoundIfNeeded(Engine::SceneObject* found);

    /// The first T on the linked object, or null when it is missing.
    template <class T>
    T* GetComponent() {
        Engine::SceneObject* o = LinkedSceneObject();
        return o ? o->GetComponent<T>() : nullptr;
    }
    /// Every T on the linked object and its active descendants; empty when it is missing.
    template <class T>
    std::vector<T*> GetComponentsInChildren() {
        Engine::SceneObject* o = LinkedSceneObject();
        return o ? o->GetComponentsInChildren<T>(false) : std::vector<T*>{};
    }

    /// Whether a link of `links` resolves to `object` (each read may look up and announce).
    template <class Links>
    static bool CollectionContains(Links* links, Engine::SceneObject* object) {
        if (!links || !object)
            return false;
        for (auto& link : *links)
            if (Engine::SceneObject* o = Resolve(link); o == object)
                return true;
        return false;
    }

    /// Raised when a lookup finds the object; subscribers come from code, never from scene data.
    Event<SceneObjectLink&, Engine::SceneObject*> SceneObjectFound;

    Engine::Ref<Engine::SceneObject> linkedSceneObject;
    std::string tagOrName;

private:
    static Engine::SceneObject* Resolve(SceneObjectLink& link) { return link.LinkedSceneObject(); }
    static Engine::SceneObject* Resolve(SceneObjectLink* link) { return link ? link->LinkedSceneObject() : nullptr; }
};

} // namespace Orvale::Utilities
