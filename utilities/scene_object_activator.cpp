/*
 * Switches a group of linked objects on or off together and remembers the last state asked for, so
 * that an object found later can be given it. Creation subscribes to the links and starts a search
 * routine, and the default state is applied before the first frame. From then on the routine keeps
 * reading the links; a link that finds its object raises its event, and the handler applies the
 * remembered state.
 */
#include "utilities/scene_object_activator.h"

using Orvale::Utilities::SceneObjectActivator;

ORVALE_REGISTER_TYPE(SceneObjectActivator, "Orvale.Utilities.SceneObjectActivator") {
    type.Field("links", &SceneObjectActivator::links)
        .Field("defaultLinkActivation", &SceneObjectActivator::defaultLinkActivation)
        .Operation("ActivateObjects", &SceneObjectActivator::ActivateObjects)
        .Operation("DeactivateObjects", &SceneObjectActivator::DeactivateObjects)
        .Operation<void, SceneObjectActivator, bool>("SetObjectsActive", &SceneObjectActivator::SetObjectsActive);
}

namespace Orvale::Utilities {

// Subscriptions are not copied, because they hold the addresses of the other object's links. The
// copy makes its own in OnCreation.
SceneObjectActivator::SceneObjectActivator(const SceneObjectActivator& other)
    : Component(other), links(other.links), defaultLinkActivation(other.defaultLinkActivation),
      linksActive(other.linksActive) {}

// When OnDestroyed has already run, the subscription list is empty and this removes nothing.
SceneObjectActivator::~SceneObjectActivator() {
    EndListeningToLinkFoundEvents();
}

void SceneObjectActivator::OnCreation() {
    // Subscribing comes before the search starts, so that an object found by the routine is
    // announced to this component.
    BeginListeningToLinkFoundEvents();
    StartRoutine(SearchForMissingLinksRoutine(), "SearchForMissingLinksRoutine");
}

void SceneObjectActivator::BeforeFirstFrame() {
    SetObjectsActive(&links, defaultLinkActivation);
}

void SceneObjectActivator::OnDestroyed() {
    EndListeningToLinkFoundEvents();
}

void SceneObjectActivator::ActivateObjects() {
    SetObjectsActive(&links, true);
}

void SceneObjectActivator::DeactivateObjects() {
    SetObjectsActive(&links, false);
}

void SceneObjectActivator::SetObjectsActive(bool active) {
    SetObjectsActive(&links, active);
}

void SceneObjectActivator::SetObjectsActive(std::vector<SceneObjectLink>* objectLinks, bool active) {
    if (!objectLinks)
        return;
    // Stored before the loop because reading a link can find its object and call
    // LinkSceneObjectFound, which must already see the new state.
    linksActive = active;
    for (SceneObjectLink& link : *objectLinks)
        SetObjectActive(&link, active);
}

void SceneObjectActivator::SetObjectActive(SceneObjectLink* objectLink, bool active) {
    if (!objectLink)
        return;
    // A link without an object is passed over here and gets the state once its object is found.
    if (Engine::SceneObject* o = objectLink->LinkedSceneObject())
        o->SetActive(active);
}

void SceneObjectActivator::BeginListeningToLinkFoundEvents() {
    for (SceneObjectLink& link : links)
        BeginListeningToLinkFoundEvent(link);
}

void SceneObjectActivator::BeginListeningToLinkFoundEvent(SceneObjectLink& link) {
    // The handler holds a reference instead of `this`, so an event raised after the component is
    // gone does nothing.
    Engine::Ref<SceneObjectActivator> self(this);
    auto id = link.SceneObjectFound.Add([self](SceneObjectLink& found, Engine::SceneObject* object) {
        if (SceneObjectActivator* a = self.Get())
            a->LinkSceneObjectFound(found, object);
    });
    // The address identifies the link when unsubscribing, so a link must stay at its place in
    // `links` while it is subscribed.
    m_subscriptions.push_back({&link, id});
}

void SceneObjectActivator::EndListeningToLinkFoundEvents() {
    for (SceneObjectLink& link : links)
        EndListeningToLinkFoundEvent(link);
    m_subscriptions.clear();
}

void SceneObjectActivator::EndListeningToLinkFoundEvent(SceneObjectLink& link) {
    // The stored pointer is only compared, and the removal goes through the link passed in.
    std::erase_if(m_subscriptions, [&](const Subscription& s) {
        if (s.link != &link)
            return false;
        link.SceneObjectFound.Remove(s.id);
        return true;
    });
}

void SceneObjectActivator::LinkSceneObjectFound(SceneObjectLink& link, Engine::SceneObject* /*found*/) {
    // Only a link that is an element of this list, by address, is acted on.
    for (SceneObjectLink& l : links)
        if (&l == &link) {
            SetObjectActive(&link, linksActive);
            return;
        }
}

Engine::Routine SceneObjectActivator::SearchForMissingLinksRoutine() {
    for (;;) {
        bool metMissing = false;
        // The index is checked against the current size after each wait, as the list may have
        // changed in the meantime.
        for (size_t i = 0; i < links.size(); ++i) {
            // Reading the link looks a missing object up and announces it when found, which gives
            // it the group's state through LinkSceneObjectFound.
            if (!links[i].LinkedSceneObject()) {
                metMissing = true;
                co_await Engine::WaitForSeconds(0.25f);
            }
        }
        // Three missing links make a pass last 3 × 0.25 + 0.5 = 1.25 seconds. With none missing,
        // or no links at all, the next pass comes after 2 seconds.
        if (metMissing)
            co_await Engine::WaitForSeconds(0.5f);
        else
            co_await Engine::WaitForSeconds(2.0f);
    }
}

} // namespace Orvale::Utilities
