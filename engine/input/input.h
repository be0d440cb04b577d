#pragma once
// Pointer, touch and key input as the app reads it during a frame. Screen positions are in
// pixels with the origin at the bottom-left of the screen and y pointing up.
//
// The host feeds raw events (SDL on the desktop, a script headless) with the Feed… calls; the
// input phase of each frame turns them into this frame's state, so "went down this frame" is
// true for exactly one frame.
//
// Fed events are applied in the order they came. An event that would undo, within one frame, a
// change an earlier event made to the same finger, button or key (a finger lifted in the frame it
// went down, a key released in the frame it was pressed) waits for the next frame, together with
// every event after it; so every touch shows Began and Ended, and every key down and up, for one
// frame each, however quickly they arrive.

#include "engine/math/vec.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

class Runtime;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition; // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// The keys the app uses; Escape is also the system back key.
enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9
};

/// The key's name as scripts write it ("Escape", "A", "0"); "None" for KeyCode::None.
std::string_view KeyName(KeyCode key);
/// The key of a name, ignoring case ("escape", "a", "Alpha0" or "0"); nothing for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);

class Input {
public:
    /// Mouse buttons as GetMouseButton numbers them.
    static constexpr int kLeftButton = 0;
    static constexpr int kRightButton = 1;
    static constexpr int kMiddleButton = 2;

    // --- what the app reads ---------------------------------------------------------------
    /// Touches this frame; on the desktop the mouse's left button is touch 0.
    static int touchCount();
    /// The touch at `index`; an index out of range logs an error and gives a default touch.
    static Touch GetTouch(int index);
    /// Touches this frame in the order their fingers went down.
    static const std::vector<Touch>& touches();
    /// The touch of finger `fingerId` this frame, or nothing.
    static std::optional<Touch> FindTouch(int fingerId);
    /// Mouse position (also the last position of touch 0 in headless runs).
    static Vec2 mousePosition();
    /// How far the mouse moved since the last frame.
    static Vec2 mouseDelta();
    /// Button 0 left, 1 right, 2 middle: held, went down this frame, went up this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Wheel movement this frame in notches (positive: away from the user).
    static float mouseScrollDelta();
    /// Held this frame.
    static bool GetKey(KeyCode key);
    /// Went down this frame (true for exactly one frame per press).
    static bool GetKeyDown(KeyCode key);
    /// Went up this frame.
    static bool GetKeyUp(KeyCode key);

    /// Whether the system back key leaves the app (true) or reaches the app as Escape (false).
    /// Global; stays as last set across scene changes. True until a scene says otherwise, as on a
    /// device.
    static bool backButtonLeavesApp();
    static void SetBackButtonLeavesApp(bool leaves);

    // --- what the host feeds -------------------------------------------------------------
    /// A finger (or, with pointerId 0, the mouse) goes down. Button 0 starts touch `pointerId`;
    /// buttons 1 and 2 are mouse buttons only and start no touch. Pointer 0 also moves the mouse.
    static void FeedPointerDown(int pointerId, Vec2 position, int button = 0);
    /// A pointer moves; a finger that is not down is ignored, pointer 0 always moves the mouse.
    static void FeedPointerMove(int pointerId, Vec2 position);
    /// A pointer goes up; the touch ends this frame (button 0) or the mouse button is released.
    static void FeedPointerUp(int pointerId, Vec2 position, int button = 0);
    /// The system took the touches away (e.g. a dialog came up): every touch reads Canceled.
    static void FeedCancelTouches();
    /// The mouse moves with no touch (hover, or a right-button drag).
    static void FeedMouseMove(Vec2 position);
    /// Wheel notches (positive: away from the user); a frame's notches add up.
    static void FeedWheel(float delta);
    static void FeedKey(KeyCode key, bool down);
    /// The back key: quits the app when it leaves the app, else arrives as Escape (down for one
    /// frame, up the next).
    static void FeedBackKey();

    /// The input phase of a frame: fed events become this frame's state.
    static void BeginFrame();
    /// Forgets everything (tests, new runtime).
    static void Reset();
    /// Forgets all state and makes `runtime` run BeginFrame in its input phase; returns the hook id.
    static int Install(Runtime& runtime);
};

} // namespace Engine
