/*
 * Instantiates a template's root under the requested object name, so that a later lookup by that
 * name can find the clone instead of making another.
 */
#include "app/singleton_utility.h"

namespace Orvale::Utilities {

Engine::SceneObject* SingletonUtility::CloneTemplate(std::string_view objectName) {
    auto tmpl = Engine::Resources::LoadTemplate(std::string(PrefabsFolder) + std::string(objectName));
    if (!tmpl)
        return nullptr;
    Engine::SceneObject* clone = Engine::Instantiate(tmpl->root());
    if (!clone)
        return nullptr;
    clone->name = std::string(objectName);
    clone->SurviveSceneChanges();
    return clone;
}

} // namespace Orvale::Utilities
