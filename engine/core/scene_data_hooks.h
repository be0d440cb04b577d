#pragma once
// Scene-data hooks: a component or plain record that keeps its contents in a form scene data can
// hold (a dictionary as two parallel lists, say) implements these two steps. The engine runs them
// in pairs around every copy through scene data:
//
//   reading a scene or template  after its fields are read:        OnAfterSceneDataRead
//   cloning (Instantiate)         on the original, before copying:  OnBeforeSceneDataWrite
//                                 on the copy, after copying:       OnAfterSceneDataRead
//
// So a clone always writes before it reads, and a copy never reads stale or absent lists.

namespace Engine {

class Component;

class ISceneDataHooks {
public:
    virtual ~ISceneDataHooks() = default;
    /// Puts the live contents into the fields scene data holds; runs before they are copied.
    virtual void OnBeforeSceneDataWrite() = 0;
    /// Rebuilds the live contents from the fields scene data filled in.
    virtual void OnAfterSceneDataRead() = 0;
};

/// Runs the before-writing step of `component` and of its fields that have hooks (base types'
/// fields first, in registration order), then of the component itself.
void RunBeforeSceneDataWrite(Component& component);
/// Runs the after-reading step of the hooked fields of `component`, then of the component itself.
void RunAfterSceneDataRead(Component& component);

} // namespace Engine
