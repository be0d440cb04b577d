/*
 * Keeps a countdown per child and destroys the child when it runs out. AddChild records a timer
 * and moves the object under this one; EveryFrame then matches the list with the actual children,
 * counts down and destroys what has expired. SharedInstance supplies a common holder, loaded on
 * first use and looked up again once the stored reference is empty.
 */
#include "app/destructive_parent.h"

#include "app/singleton_utility.h"
#include "engine/core/time.h"

#include <cmath>

ORVALE_REGISTER_TYPE(DestructiveParent, "DestructiveParent") {
    type.Field("defaultDestructionTime", &DestructiveParent::defaultDestructionTime);
}

Engine::Ref<DestructiveParent>& DestructiveParent::sharedInstance() {
    static Engine::Ref<DestructiveParent> shared;
    return shared;
}

bool DestructiveParent::SharedInstanceCreated() {
    return static_cast<bool>(sharedInstance());
}

DestructiveParent* DestructiveParent::SharedInstance() {
    if (!SharedInstanceCreated()) {
        DestructiveParent* found =
            Orvale::Utilities::SingletonUtility::LoadSingleton<DestructiveParent>(DefaultInstanceName);
        sharedInstance() = Engine::Ref<DestructiveParent>(found);
        if (found)
            found->sceneObject().SurviveSceneChanges();
    }
    return sharedInstance().Get();
}

// The returned pointer goes into the vector, so it must not be kept across an insertion or
// removal.
std::pair<Engine::Ref<Engine::SceneObject>, float>*
DestructiveParent::Find(const Engine::SceneObject* child) {
    for (auto& entry : ChildTimerDictionary)
        if (entry.first.Get() == child)
            return &entry;
    return nullptr;
}

void DestructiveParent::AddChild(Engine::Transform* childTransform, float destructionTimer) {
    if (!childTransform)
        return;
    Engine::SceneObject* child = &childTransform->sceneObject();
    if (!child->IsAlive())
        return;
    auto* known = Find(child);
    // A positive time restarts the countdown of a child already listed; zero, negative or NaN
    // leaves its running timer alone.
    if (destructionTimer > 0 && known) {
        known->second = destructionTimer;
        return;
    }
    if (known)
        return;
    // NaN fails every comparison, so it needs its own test to reach the default.
    if (destructionTimer < 0 || std::isnan(destructionTimer))
        destructionTimer = defaultDestructionTime;
    ChildTimerDictionary.emplace_back(Engine::Ref<Engine::SceneObject>(child), destructionTimer);
    childTransform->SetParent(&transform(), true);
}

void DestructiveParent::EveryFrame() {
    // Children are listed active or not; a child that arrived by plain reparenting gets the default time.
    std::vector<Engine::SceneObject*> listed;
    for (const auto& child : sceneObject().children())
        if (child->IsAlive())
            listed.push_back(child.get());
    for (Engine::SceneObject* child : listed)
        if (!Find(child))
            ChildTimerDictionary.emplace_back(Engine::Ref<Engine::SceneObject>(child),
                                              defaultDestructionTime);
    // Drops children that were destroyed or moved to another parent, so an object taken away in
    // time is spared.
    std::erase_if(ChildTimerDictionary, [&](const auto& entry) {
        Engine::SceneObject* child = entry.first.Get();
        return !child || std::find(listed.begin(), listed.end(), child) == listed.end();
    });
    std::vector<Engine::Ref<Engine::SceneObject>> expired;
    for (auto& entry : ChildTimerDictionary) {
        // A timer of 1 with frames of 0.4 s goes 0.6, 0.2, -0.2 and expires in the third frame.
        entry.second -= Engine::Time::deltaTime();
        if (entry.second <= 0)
            expired.push_back(entry.first);
    }
    // Removal waits until the countdown loop is over, because erasing entries inside it would
    // invalidate its iterators.
    for (auto& ref : expired) {
        Engine::Destroy(ref.Get());
        std::erase_if(ChildTimerDictionary, [&](const auto& entry) { return entry.first == ref; });
    }
}
