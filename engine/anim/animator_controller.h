#pragma once
// Animator controllers: the states of an animation state machine, the clips they play and the
// transitions between them, fired by named triggers or by reaching an exit time. A controller is
// an asset (a JSON file, see README.md), shared by every animator that names it.

#include "engine/anim/animation_clip.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AnimatorController;

/// The outcome of reading a controller: the controller, or a message naming the file, the JSON
/// path of the fault and the fault.
struct AnimatorControllerResult {
    std::shared_ptr<AnimatorController> controller;
    std::string error;

    explicit operator bool() const { return controller != nullptr; }
};

/// A state: a clip (or none) played at its own speed.
struct AnimatorState {
    std::string name;
    /// Index into the controller's clips; -1 for a state without a clip (it lasts one second).
    int clip = -1;
    /// Factor on the animator's time while in this state.
    float speed = 1;
};

/// A move from one state to another, taken in the first frame in which its conditions hold.
struct AnimatorTransition {
    /// Index of the state it leaves, or AnyState for a transition taken from every state.
    int from = AnyState;
    int to = 0;
    /// Index of the trigger it needs and consumes, or -1.
    int trigger = -1;
    /// The normalised time of the state it leaves from which it may be taken (1: the end of the first
    /// pass), or none.
    std::optional<float> exitTime;

    static constexpr int AnyState = -1;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    /// Transitions in the order they are tested: those from any state first, then the state's own,
    /// each group in this order.
    std::vector<AnimatorTransition> transitions;
    /// The trigger names the transitions use, declared once.
    std::vector<std::string> triggers;
    int defaultState = 0;

    /// Reads a controller from JSON text; `name` names it and its error messages.
    static AnimatorControllerResult TryParse(std::string_view json, std::string name);
    /// Reads a controller file; a missing or malformed file gives an error.
    static AnimatorControllerResult TryLoadFile(const std::filesystem::path& file);

    /// Empty when every index is in range and every transition can be taken (a trigger or an exit
    /// time; a trigger for one from any state); otherwise the first fault.
    std::optional<std::string> Validate() const;

    /// The index of the state named `state`, or -1.
    int FindState(std::string_view state) const;
    /// The index of the trigger named `trigger`, or -1.
    int FindTrigger(std::string_view trigger) const;
    /// Seconds of one pass of state `state`: its clip's duration, or 1 for a state without keys.
    float CycleLength(int state) const;
};

} // namespace Engine
