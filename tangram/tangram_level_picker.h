#pragma once
// TangramLevelPicker: a plain list of the levels that stands in for the level map. Each of its
// buttons opens one level on the play screen; a finished level shows its mark; the back key
// leaves the tangram scene through a scene loader.

#include "tangram/tangram_map_screen.h"

#include <vector>

namespace Orvale::Utilities::SceneManagement {
class SceneLoader;
}
class TangramPlayController;

class TangramLevelPicker : public TangramMapScreen {
public:
    /// The play screen that opens the levels.
    Engine::Ref<TangramPlayController> tangramPlayController;
    /// Opens the scene to return to on the back key.
    Engine::Ref<Orvale::Utilities::SceneManagement::SceneLoader> sceneLoader;
    /// One mark per level, in level order, shown once that level has been finished.
    std::vector<Engine::Ref<Engine::SceneObject>> completedMarks;

    /// Hides the list and opens the level at `level`; an index the play screen does not have
    /// leaves the list as it is.
    void OpenLevel(int32_t level);
    /// Shows the mark of the finished level (an index without a mark changes nothing).
    void CompletedLevel(int32_t level) override;

protected:
    void EveryFrame() override;
};
