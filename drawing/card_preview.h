#pragma once
// CardPreview ("CardPreview"): the export card's drawing, a preview line through 25 markers laid
// out as a 5 × 5 grid. The board fills it with the current drawing when the export is asked for.

#include "engine/core/component.h"
#include "engine/math/vec.h"

#include <span>
#include <vector>

class LineWrapper;

class CardPreview : public Engine::Component {
public:
    /// The preview line.
    Engine::Ref<LineWrapper> lineDrawer;
    /// The 25 markers, row-major: index = x + 5 · y.
    std::vector<Engine::Ref<Engine::SceneObject>> points;

    /// Shows `moves` (in drawing order) as the preview line; an empty list clears it.
    void SetCoordinates(std::span<const Engine::Vec2i> moves);
    /// Where the marker of `c` lies in the preview line's own space; (0, 0) with an error logged
    /// for a coordinate without a marker.
    Engine::Vec2 GetElementPosition(Engine::Vec2i c) const;
};
