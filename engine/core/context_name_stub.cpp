// Temporary: replaced by the scene graph's own definition.
#include <string>
namespace Engine {
class SceneObject;
std::string ContextName(const SceneObject*) { return {}; }
} // namespace Engine
