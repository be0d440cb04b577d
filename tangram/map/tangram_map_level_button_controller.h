#pragma once
// TangramMapLevelButtonController: one level's button on the map. It shows the level as locked,
// as the current (selected) level or as another unlocked one, gives finished levels a send button,
// and hands its play and send clicks to the map.

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"

namespace Engine {
class UIButton;
class UIImage;
} // namespace Engine
class TangramMapController;

class TangramMapLevelButtonController : public Engine::Component, public Engine::IPointerClickHandler {
public:
    /// The map that owns the button.
    Engine::Ref<TangramMapController> tangramMapController;
    /// Shown while this is the current level.
    Engine::Ref<Engine::SceneObject> selectedObjects;
    /// Shown while it is not.
    Engine::Ref<Engine::SceneObject> unselectedObjects;
    /// Shown while the level is locked.
    Engine::Ref<Engine::SceneObject> lockedObjects;
    /// The play button; interactable while the level is unlocked.
    Engine::Ref<Engine::UIButton> button;
    /// The level's picture; white once unlocked (its locked colour is scene data).
    Engine::Ref<Engine::UIImage> preview;
    /// The send button, shown for finished levels.
    Engine::Ref<Engine::SceneObject> sendButton;
    bool locked = true;
    bool selected = false;
    bool completed = false;

    bool Locked() const { return locked; }
    /// Stores the flag and refreshes the display.
    void SetLocked(bool value);
    bool Selected() const { return selected; }
    /// Stores the flag and refreshes the display.
    void SetSelected(bool value);
    bool Completed() const { return completed; }
    /// Stores the flag and refreshes the display.
    void SetCompleted(bool value);

    /// Shows the flags: a locked level is neither selected nor completed.
    void setState();
    /// The play button's click: the map opens this level.
    void OnPlayButton();
    /// The send button's click: the map opens the send screen for this level.
    void OnSendButton();

    /// A press on a locked card: the card wiggles with its soft sound (its Wiggle component); an
    /// unlocked card leaves the press to its button.
    void OnPointerClick(Engine::PointerEvent& event) override;

protected:
    void OnCreation() override;
};
