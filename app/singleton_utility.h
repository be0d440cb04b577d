#pragma once
// Finds a shared component by the name of its scene object, or clones it from an object
// template kept under the resource folder "Prefabs/".

#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"

#include <string>
#include <string_view>

namespace Orvale::Utilities {

class SingletonUtility {
public:
    /// The resource folder of object templates.
    static constexpr const char* PrefabsFolder = "Prefabs/";

    /// The T of the active object named `objectName`, else of a clone of its template; null when neither
    /// exists.
    template <class T>
    static T* LoadSingleton(std::string_view objectName) {
        if (Engine::SceneObject* o = Engine::Runtime::Current().FindObject(objectName))
            return o->GetComponent<T>();
        return LoadSingletonFromTemplate<T>(objectName);
    }

    /// Clones "Prefabs/<objectName>", names the clone `objectName`, keeps it across scene changes
    /// and returns its T; null when the template is absent or the clone fails.
    template <class T>
    static T* LoadSingletonFromTemplate(std::string_view objectName) {
        Engine::SceneObject* clone = CloneTemplate(objectName);
        return clone ? clone->GetComponent<T>() : nullptr;
    }

private:
    static Engine::SceneObject* CloneTemplate(std::string_view objectName);
};

} // namespace Orvale::Utilities
