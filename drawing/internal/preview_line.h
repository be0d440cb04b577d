#pragma once
// What the slot buttons and the export card share: a preview line drawn through 25 markers, and
// where a UI object lies, read after its rectangle has taken its current layout.

#include "engine/core/object.h"
#include "engine/math/vec.h"

#include <span>
#include <string_view>
#include <vector>

namespace Engine {
class SceneObject;
}
class LineWrapper;

namespace Drawing::Internal {

/// The object's local position; a UI object's rectangle is brought up to date first.
Engine::Vec2 LocalPositionOf(Engine::SceneObject& object);
/// The marker of `c` (points[c.x + 5 · c.y]) in the local space of `lineDrawer`'s object; (0, 0)
/// when there is no such marker or no line. `tag` starts the error logged for a missing marker.
Engine::Vec2 MarkerPosition(const std::vector<Engine::Ref<Engine::SceneObject>>& points,
                            const LineWrapper* lineDrawer, Engine::Vec2i c, std::string_view tag,
                            const Engine::SceneObject* context);
/// Clears the line and draws `moves` through the markers, rebuilding once; moves without a marker
/// are left out (logged).
void ShowPreview(LineWrapper* lineDrawer, const std::vector<Engine::Ref<Engine::SceneObject>>& points,
                 std::span<const Engine::Vec2i> moves, std::string_view tag,
                 const Engine::SceneObject* context);

} // namespace Drawing::Internal
