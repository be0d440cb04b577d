/*
 * Null-tolerant wrappers around calls on components and scene objects. The list versions unwrap
 * each reference with Get() and hand the result to the single-object version, whose null check
 * skips a missing entry without ending the loop. The SendMessage versions that take no value pass
 * a default-constructed Value to those that take one, so delivery follows one path.
 */
#include "utilities/scene_object_utilities.h"

namespace Orvale::Utilities {

void SceneObjectUtilities::SetBehaviourEnabled(Engine::Component* component, bool enabled) {
    if (component)
        component->SetEnabled(enabled);
}

bool SceneObjectUtilities::IsSceneObjectActive(const Engine::Component* component) {
    // The && stops at a null component, so sceneObject() is not called through a null pointer.
    return component && component->sceneObject().activeInHierarchy();
}

bool SceneObjectUtilities::IsSceneObjectActive(const Engine::SceneObject* object) {
    return object && object->activeInHierarchy();
}

void SceneObjectUtilities::SetSceneObjectActive(Engine::Component* component, bool active) {
    if (component)
        component->sceneObject().SetActive(active);
}

void SceneObjectUtilities::SetSceneObjectActive(Engine::SceneObject* object, bool active) {
    if (object)
        object->SetActive(active);
}

void SceneObjectUtilities::SetSceneObjectsActive(const std::vector<Engine::Ref<Engine::SceneObject>>* objects,
                                                 bool active) {
    if (!objects)
        return;
    for (const auto& o : *objects)
        SetSceneObjectActive(o.Get(), active);
}

void SceneObjectUtilities::SendMessage(Engine::SceneObject* object, std::string_view methodName,
                                       Engine::SendMessageOptions options) {
    SendMessage(object, methodName, Engine::Value{}, options);
}

void SceneObjectUtilities::SendMessage(Engine::SceneObject* object, std::string_view methodName,
                                       const Engine::Value& value, Engine::SendMessageOptions options) {
    if (object)
        object->SendMessage(methodName, value, options);
}

void SceneObjectUtilities::SendMessage(const std::vector<Engine::Ref<Engine::SceneObject>>* objects,
                                       std::string_view methodName, Engine::SendMessageOptions options) {
    SendMessage(objects, methodName, Engine::Value{}, options);
}

void SceneObjectUtilities::SendMessage(const std::vector<Engine::Ref<Engine::SceneObject>>* objects,
                                       std::string_view methodName, const Engine::Value& value,
                                       Engine::SendMessageOptions options) {
    if (!objects)
        return;
    // A receiver may change the list; walk a copy.
    const std::vector<Engine::Ref<Engine::SceneObject>> targets = *objects;
    // Get() runs just before each delivery, so a target destroyed by an earlier receiver reads as
    // null and is passed over. One that was merely taken off the caller's list is still in the
    // copy and gets the message.
    for (const auto& o : targets)
        SendMessage(o.Get(), methodName, value, options);
}

} // namespace Orvale::Utilities
