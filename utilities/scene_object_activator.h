#pragma once
// SceneObjectActivator ("Orvale.Utilities.SceneObjectActivator"): activates or deactivates a group
// of linked scene objects together, and keeps looking for linked objects that do not exist yet, so
// that objects of scenes loaded later are brought into the group's state as soon as they appear.
//
// Timing: the search routine starts on creation (its first pass runs at once) and repeats until the
// component is destroyed: 0.25 s of game time after each missing link, then 0.5 s after a pass that
// met a missing link or 2 s after one that met none. Before the first frame the group gets
// `defaultLinkActivation`. An object found later gets the group's last state (`linksActive`).

#include "engine/core/component.h"
#include "utilities/scene_object_link.h"

#include <vector>

namespace Orvale::Utilities {

class SceneObjectActivator : public Engine::Component {
public:
    SceneObjectActivator() = default;
    /// A copy (cloning) keeps the links and the default state; its subscriptions are its own.
    SceneObjectActivator(const SceneObjectActivator& other);
    ~SceneObjectActivator() override;

    /// The group. Not changed at run time: the search routine walks it across its waits.
    std::vector<SceneObjectLink>& Links() { return links; }
    bool DefaultLinkActivation() const { return defaultLinkActivation; }
    /// The state last given to the group.
    bool LinksActive() const { return linksActive; }

    /// Gives the whole group the state true, false, or `active`. For scene data to call.
    void ActivateObjects();
    void DeactivateObjects();
    void SetObjectsActive(bool active);

    /// Records `active` as the group's state, then gives it to each link in order.
    void SetObjectsActive(std::vector<SceneObjectLink>* objectLinks, bool active);
    /// Activates or deactivates the link's object when it resolves.
    void SetObjectActive(SceneObjectLink* objectLink, bool active);

    void BeginListeningToLinkFoundEvents();
    void BeginListeningToLinkFoundEvent(SceneObjectLink& link);
    void EndListeningToLinkFoundEvents();
    void EndListeningToLinkFoundEvent(SceneObjectLink& link);
    /// A link of the group found its object: give it the group's state.
    void LinkSceneObjectFound(SceneObjectLink& link, Engine::SceneObject* found);

    /// The endless search for missing links.
    Engine::Routine SearchForMissingLinksRoutine();

    std::vector<SceneObjectLink> links;
    bool defaultLinkActivation = false;
    bool linksActive = false;

protected:
    void OnCreation() override;
    void BeforeFirstFrame() override;
    void OnDestroyed() override;

private:
    struct Subscription {
        SceneObjectLink* link;
        Event<SceneObjectLink&, Engine::SceneObject*>::Id id;
    };
    std::vector<Subscription> m_subscriptions;
};

} // namespace Orvale::Utilities
