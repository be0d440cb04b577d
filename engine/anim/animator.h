#pragma once
// The animator component ("Engine.Animator"): runs an animation state machine from a controller
// asset and applies the current state's clip to its own object every frame.
//
// Each frame (EveryFrame; game time × speed × the state's speed) the state's time advances; then
// at most one transition is taken, the first whose conditions hold (those from any state first, then
// the state's own, in controller order), and the new state starts at time 0 (or at the overshoot
// past an exit time); then the clip is applied: its animated transform properties, and its sprite
// to every ISpriteTarget on the object when the sprite changes. Switches are immediate, without
// blending.
//
// A trigger stays set until a transition consumes it or it is reset, even while no transition of
// the current state uses it. Enabling the animator starts it in the default state; disabling it
// clears its triggers.

#include "engine/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AnimatorController;

class Animator : public Component {
public:
    /// Factor on game time for the whole state machine (0 pauses it).
    float speed = 1;

    Animator() = default;
    /// A copy (template cloning) shares the controller and speed and starts afresh.
    Animator(const Animator& other);
    ~Animator() override;

    /// The controller asset, or null.
    const std::shared_ptr<const AnimatorController>& controller() const { return m_controller; }
    /// Uses `controller` from now on, starting in its default state with no trigger set; a controller
    /// that fails validation is refused (logged) and the current one kept. Returns whether it was taken.
    bool SetController(std::shared_ptr<const AnimatorController> controller);

    /// Sets the trigger `trigger` until a transition consumes it; an unknown name is logged as an
    /// error and changes nothing.
    void SetTrigger(std::string_view trigger);
    /// Clears the trigger `trigger`; an unknown name is logged as an error.
    void ResetTrigger(std::string_view trigger);
    /// Whether `trigger` is set (false for an unknown name).
    bool IsTriggerSet(std::string_view trigger) const;
    /// Switches to `state` at its time 0 and applies its first pose at once; an unknown state is
    /// logged as an error and changes nothing.
    void Play(std::string_view state);

    /// The name of the current state (the default state before the first enable); empty without a
    /// controller.
    const std::string& currentState() const;
    /// Time in the current state in passes of its clip (1.5: halfway through the second pass); a
    /// state without keys counts one second per pass.
    float normalizedTime() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void EveryFrame() override;

private:
    friend struct AnimatorFields; // the scene-data registration names the private field

    void Enter(int state, double time);
    void Apply();
    /// Takes the first transition whose conditions hold; false when none does.
    bool TakeTransition();
    bool Ready(std::string_view operation) const;
    /// Sets or clears a trigger by name; an unknown one is logged and changes nothing.
    void SetTriggerState(std::string_view trigger, bool set, const char* operation);

    std::shared_ptr<const AnimatorController> m_controller;
    int m_state = -1;
    double m_time = 0; // seconds of the state's clip since it was entered
    std::vector<bool> m_triggers;
    std::string m_shownSprite;
};

} // namespace Engine
