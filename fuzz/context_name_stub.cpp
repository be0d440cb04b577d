// The log names the scene object a message is about; the fuzz build has no scene graph.
#include <string>

namespace Engine {
class SceneObject;
std::string ContextName(const SceneObject*) {
    return {};
}
} // namespace Engine
