/*
 * Turns grid coordinates into points of a preview line. Coordinates go through a bounds-checked
 * lookup of their marker, whose layout is refreshed before its position is converted into the
 * line's own space. ShowPreview gathers these points first and then replaces what the line held.
 * Failures are logged under the caller's tag, so callers sharing these functions can be told
 * apart.
 */
#include "drawing/internal/preview_line.h"

#include "drawing/line/line_wrapper.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace Drawing::Internal {

namespace {

void RefreshLayout(Engine::SceneObject& object) {
    if (auto* rect = object.GetComponent<Engine::UIRect>())
        rect->Refresh();
}

/// The marker of `c`, or null when the coordinate lies outside the grid or its marker is missing.
Engine::SceneObject* Marker(const std::vector<Engine::Ref<Engine::SceneObject>>& points, Engine::Vec2i c) {
    // Both axes are checked before the index is formed: (3, 2) gives 3 + 5 · 2 = 13, but an
    // unchecked (5, 0) would give 5, the marker of (0, 1).
    if (c.x < 0 || c.x >= 5 || c.y < 0 || c.y >= 5)
        return nullptr;
    const auto index = static_cast<size_t>(c.x + 5 * c.y);
    return index < points.size() ? points[index].Get() : nullptr;
}

} // namespace

Engine::Vec2 LocalPositionOf(Engine::SceneObject& object) {
    RefreshLayout(object);
    return object.transform.localPosition.XY();
}

Engine::Vec2 MarkerPosition(const std::vector<Engine::Ref<Engine::SceneObject>>& points,
                            const LineWrapper* lineDrawer, Engine::Vec2i c, std::string_view tag,
                            const Engine::SceneObject* context) {
    Engine::SceneObject* marker = Marker(points, c);
    if (!marker || !lineDrawer) {
        Engine::Log::Error(std::string(tag) + (marker ? "There is no preview line"
                                                      : "No marker for the point (" + std::to_string(c.x) +
                                                            ", " + std::to_string(c.y) + ")"),
                           context);
        return {0, 0};
    }
    // Both layouts must be current before the conversion, because it depends on the marker's world
    // position and on the line's transform.
    RefreshLayout(*marker);
    RefreshLayout(lineDrawer->sceneObject());
    return lineDrawer->transform().InverseTransformPoint(marker->transform.position()).XY();
}

void ShowPreview(LineWrapper* lineDrawer, const std::vector<Engine::Ref<Engine::SceneObject>>& points,
                 std::span<const Engine::Vec2i> moves, std::string_view tag,
                 const Engine::SceneObject* context) {
    if (!lineDrawer) {
        Engine::Log::Error(std::string(tag) + "There is no preview line", context);
        return;
    }
    std::vector<Engine::Vec2> line;
    line.reserve(moves.size());
    for (Engine::Vec2i c : moves) {
        // Tested here because MarkerPosition answers (0, 0) for a missing marker, which would be
        // drawn as a real point.
        if (!Marker(points, c)) {
            Engine::Log::Error(std::string(tag) + "No marker for the point (" + std::to_string(c.x) + ", " +
                                   std::to_string(c.y) + "); it is left out of the preview",
                               context);
            continue;
        }
        line.push_back(MarkerPosition(points, lineDrawer, c, tag, context));
    }
    lineDrawer->Clear(true);
    lineDrawer->AppendPoints(line, true);
}

} // namespace Drawing::Internal
