#pragma once
// SceneObjectUtilities: activate, deactivate, enable and message scene objects and components;
// each operation does nothing when its target is missing or destroyed.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/value.h"

#include <string_view>
#include <vector>

namespace Orvale::Utilities {

class SceneObjectUtilities {
public:
    /// Sets the component's enabled flag.
    static void SetBehaviourEnabled(Engine::Component* component, bool enabled);
    /// SetBehaviourEnabled on each element in order; an absent list does nothing.
    template <class T>
    static void SetBehavioursEnabled(const std::vector<T*>* components, bool enabled) {
        if (!components)
            return;
        for (T* c : *components)
            SetBehaviourEnabled(c, enabled);
    }
    template <class T>
    static void SetBehavioursEnabled(const std::vector<Engine::Ref<T>>* components, bool enabled) {
        if (!components)
            return;
        for (const auto& c : *components)
            SetBehaviourEnabled(c.Get(), enabled);
    }

    /// Whether the component's object is active in the scene; false when the component is missing.
    static bool IsSceneObjectActive(const Engine::Component* component);
    /// Whether the object is active in the scene; false when it is missing.
    static bool IsSceneObjectActive(const Engine::SceneObject* object);
    /// Activates or deactivates the component's object.
    static void SetSceneObjectActive(Engine::Component* component, bool active);
    /// Activates or deactivates the object.
    static void SetSceneObjectActive(Engine::SceneObject* object, bool active);
    /// SetSceneObjectActive on each object in order; an absent list does nothing.
    static void SetSceneObjectsActive(const std::vector<Engine::Ref<Engine::SceneObject>>* objects, bool active);
    /// SetSceneObjectActive on each component's object in order; an absent list does nothing.
    template <class T>
    static void SetSceneObjectsActive(const std::vector<Engine::Ref<T>>* components, bool active) {
        if (!components)
            return;
        for (const auto& c : *components)
            SetSceneObjectActive(static_cast<Engine::Component*>(c.Get()), active);
    }

    /// Delivers the message `methodName` (with `value`, when given) to every component of the object
    /// that has that operation, in component order; with RequireReceiver an object without one logs an error.
    static void SendMessage(Engine::SceneObject* object, std::string_view methodName,
                            Engine::SendMessageOptions options);
    static void SendMessage(Engine::SceneObject* object, std::string_view methodName, const Engine::Value& value,
                            Engine::SendMessageOptions options);
    /// The same on each object of the list in order; missing objects are passed over, an absent
    /// list does nothing.
    static void SendMessage(const std::vector<Engine::Ref<Engine::SceneObject>>* objects, std::string_view methodName,
                            Engine::SendMessageOptions options);
    static void SendMessage(const std::vector<Engine::Ref<Engine::SceneObject>>* objects, std::string_view methodName,
                            const Engine::Value& value, Engine::SendMessageOptions options);
};

} // namespace Orvale::Utilities
