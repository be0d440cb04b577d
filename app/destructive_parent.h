#pragma once
// A shared component that holds other scene objects as its children and destroys each of them
// when its timer runs out. Timers count scaled game time while the component runs.

#include "engine/core/component.h"

#include <utility>
#include <vector>

class DestructiveParent : public Engine::Component {
public:
    static constexpr const char* DefaultInstanceName = "DefaultDestructiveParent";

    /// Timer given to children that arrive without one, in seconds.
    float defaultDestructionTime = 1;
    /// Remaining seconds per child, in the order the children arrived.
    std::vector<std::pair<Engine::Ref<Engine::SceneObject>, float>> ChildTimerDictionary;

    /// True while the shared instance is present.
    static bool SharedInstanceCreated();
    /// The shared instance, found by name or cloned from its template; null when neither exists.
    static DestructiveParent* SharedInstance();

    /// Hands `childTransform`'s object over for destruction after `destructionTimer` seconds
    /// (negative or not a number: the default; 0: at the next frame).
    void AddChild(Engine::Transform* childTransform, float destructionTimer);

protected:
    void EveryFrame() override;

private:
    std::pair<Engine::Ref<Engine::SceneObject>, float>* Find(const Engine::SceneObject* child);
    static Engine::Ref<DestructiveParent>& sharedInstance();
};
