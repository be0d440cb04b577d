/*
 * Turns queued pointer, mouse and key events into input state that holds still for a frame. Events
 * wait in one shared static State until BeginFrame, hooked to the Input phase by Install, clears
 * the last frame's changes, applies the queue in order and rebuilds the touch list that the
 * queries read. Applying stops at the first event that would undo a change made in the same frame,
 * so a press and release fed together are seen in two successive frames.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Engine {

namespace {

// Sizes the key tables by the last code they cover; KeyIndex reads a code above Alpha9 as None.
constexpr int kKeyCount = static_cast<int>(KeyCode::Alpha9) + 1;
constexpr int kButtonCount = 3;

// Indexed by KeyCode value, so the order here must match the enum.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",   "Escape", "Return", "Space",  "Backspace", "Tab",   "Left",   "Right",  "Up",     "Down",
    "A",      "B",      "C",      "D",      "E",         "F",     "G",      "H",      "I",      "J",
    "K",      "L",      "M",      "N",      "O",         "P",     "Q",      "R",      "S",      "T",
    "U",      "V",      "W",      "X",      "Y",         "Z",     "Alpha0", "Alpha1", "Alpha2", "Alpha3",
    "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",    "Alpha9"};

enum class EventKind { Down, Move, Up, CancelTouches, MouseMove, Wheel, Key };

// The kind decides which fields count. The Feed methods fill kind, id, position and button by
// position, so those four must keep their order.
struct Event {
    EventKind kind;
    int id = 0; // pointer id
    Vec2 position;
    int button = 0;
    KeyCode key = KeyCode::None;
    bool down = false;
    float wheel = 0;
};

// A finger's record, kept from its press until the start of the frame after it ends.
struct LiveTouch {
    int fingerId = 0;
    Vec2 position;
    Vec2 frameStart; // where it was when this frame began
    TouchPhase phase = TouchPhase::Began;
};

// What changed in the frame being built, so that a second, undoing change can wait a frame.
enum Change : uint8_t { Unchanged = 0, WentDown = 1, WentUp = 2 };

// The buttons and keys arrays hold what is down now, the change arrays what switched this frame.
// The live list carries fingers from frame to frame, while touches is the snapshot handed to
// callers.
struct State {
    std::vector<Event> queue;
    std::vector<LiveTouch> live;
    std::vector<Touch> touches;
    Vec2 mouse, mouseFrameStart, mouseDelta;
    std::array<bool, kButtonCount> buttons{};
    std::array<Change, kButtonCount> buttonChange{};
    std::array<bool, kKeyCount> keys{};
    std::array<Change, kKeyCount> keyChange{};
    float wheel = 0;
    bool backLeaves = true;
};

State& S() {
    static State state;
    return state;
}

// Codes out of range share slot 0 with None, which keeps indexing within the arrays.
int KeyIndex(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? i : 0;
}

bool ValidButton(int button) {
    return button >= 0 && button < kButtonCount;
}

// The pointer goes stale once the live list grows or shrinks, so use it before either happens.
LiveTouch* FindLive(int fingerId) {
    for (LiveTouch& t : S().live)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

bool IsOver(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

// Applies one mouse-button transition; false when it has to wait for the next frame.
bool ApplyButton(int button, bool down) {
    State& s = S();
    // An unknown button counts as applied; returning false would leave its event blocking the
    // queue for good.
    if (!ValidButton(button))
        return true;
    if (s.buttonChange[button] == (down ? WentUp : WentDown))
        return false;
    // A repeated press or release changes nothing and so records no transition.
    if (s.buttons[button] != down) {
        s.buttons[button] = down;
        s.buttonChange[button] = down ? WentDown : WentUp;
    }
    return true;
}

// Applies one event to the frame being built; false when it has to wait for the next frame.
bool Apply(const Event& e) {
    State& s = S();
    switch (e.kind) {
    case EventKind::Down: {
        // Other buttons make no touch; with pointer 0 they still place the mouse.
        if (e.button != Input::kLeftButton) {
            if (!ApplyButton(e.button, true))
                return false;
            if (e.id == 0)
                s.mouse = e.position;
            return true;
        }
        LiveTouch* t = FindLive(e.id);
        if (t && IsOver(t->phase))
            return false; // lifted this frame: the new press starts next frame
        // Finger 0 doubles as the left button. The button is tried before the touch is altered, so
        // a refused event leaves nothing half done and can be retried whole.
        if (e.id == 0 && !ApplyButton(Input::kLeftButton, true))
            return false;
        if (t) {
            // A second down without an up in between (a lost event): the finger simply moves.
            t->position = e.position;
        } else {
            s.live.push_back({e.id, e.position, e.position, TouchPhase::Began});
        }
        if (e.id == 0)
            s.mouse = e.position;
        return true;
    }
    case EventKind::Move:
        // A move for a finger that is up or already ended alters no touch, yet pointer 0 still
        // moves the mouse.
        if (LiveTouch* t = FindLive(e.id); t && !IsOver(t->phase))
            t->position = e.position;
        if (e.id == 0)
            s.mouse = e.position;
        return true;
    case EventKind::Up: {
        if (e.button != Input::kLeftButton) {
            if (!ApplyButton(e.button, false))
                return false;
            if (e.id == 0)
                s.mouse = e.position;
            return true;
        }
        LiveTouch* t = FindLive(e.id);
        // Ending it now would overwrite Began before any caller saw it.
        if (t && t->phase == TouchPhase::Began)
            return false; // went down this frame: it ends next frame
        if (e.id == 0 && !ApplyButton(Input::kLeftButton, false))
            return false;
        if (t && !IsOver(t->phase)) {
            t->position = e.position;
            t->phase = TouchPhase::Ended;
        }
        if (e.id == 0)
            s.mouse = e.position;
        return true;
    }
    case EventKind::CancelTouches:
        // Checked for every finger before any is changed, so one fresh touch delays the whole
        // cancel rather than splitting it.
        for (const LiveTouch& t : s.live)
            if (t.phase == TouchPhase::Began)
                return false;
        for (LiveTouch& t : s.live)
            if (!IsOver(t.phase)) {
                t.phase = TouchPhase::Canceled;
                // No touch here began this frame, so the left button did not go down in it either
                // and the release cannot be refused.
                if (t.fingerId == 0)
                    ApplyButton(Input::kLeftButton, false);
            }
        return true;
    case EventKind::MouseMove:
        s.mouse = e.position;
        return true;
    case EventKind::Wheel:
        // Several wheel events in one frame add up.
        s.wheel += e.wheel;
        return true;
    case EventKind::Key: {
        int k = KeyIndex(e.key);
        if (k == 0)
            return true;
        // The same rule as for buttons: a key that went down this frame cannot go up until the
        // next.
        if (s.keyChange[k] == (e.down ? WentUp : WentDown))
            return false;
        if (s.keys[k] != e.down) {
            s.keys[k] = e.down;
            s.keyChange[k] = e.down ? WentDown : WentUp;
        }
        return true;
    }
    }
    return true;
}

void Push(Event e) {
    S().queue.push_back(e);
}

} // namespace

std::string_view KeyName(KeyCode key) {
    return kKeyNames[static_cast<size_t>(KeyIndex(key))];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    auto equalNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    // A bare digit is shorthand: "7" gives Alpha0 + 7, which is Alpha7. The full name is matched
    // by the loop below.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    // Starts at 1, so "None" is not accepted as a key name.
    for (int i = 1; i < kKeyCount; ++i)
        if (equalNoCase(name, kKeyNames[static_cast<size_t>(i)]))
            return static_cast<KeyCode>(i);
    return std::nullopt;
}

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = S().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
                   std::to_string(touches.size()) + " touches this frame)");
        return Touch{};
    }
    return touches[static_cast<size_t>(index)];
}

// Refers to the shared list itself, which the next BeginFrame rewrites; copy it to keep it longer.
const std::vector<Touch>& Input::touches() {
    return S().touches;
}

std::optional<Touch> Input::FindTouch(int fingerId) {
    for (const Touch& t : S().touches)
        if (t.fingerId == fingerId)
            return t;
    return std::nullopt;
}

Vec2 Input::mousePosition() {
    return S().mouse;
}

Vec2 Input::mouseDelta() {
    return S().mouseDelta;
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && S().buttons[button];
}

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && S().buttonChange[button] == WentDown;
}

bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && S().buttonChange[button] == WentUp;
}

float Input::mouseScrollDelta() {
    return S().wheel;
}

bool Input::GetKey(KeyCode key) {
    // Slot 0 is never set by Apply, so a code out of range reads as not held.
    return S().keys[KeyIndex(key)] && key != KeyCode::None;
}

bool Input::GetKeyDown(KeyCode key) {
    return S().keyChange[KeyIndex(key)] == WentDown && key != KeyCode::None;
}

bool Input::GetKeyUp(KeyCode key) {
    return S().keyChange[KeyIndex(key)] == WentUp && key != KeyCode::None;
}

bool Input::backButtonLeavesApp() {
    return S().backLeaves;
}

void Input::SetBackButtonLeavesApp(bool leaves) {
    S().backLeaves = leaves;
}

void Input::FeedPointerDown(int pointerId, Vec2 position, int button) {
    Push({EventKind::Down, pointerId, position, button});
}

void Input::FeedPointerMove(int pointerId, Vec2 position) {
    Push({EventKind::Move, pointerId, position});
}

void Input::FeedPointerUp(int pointerId, Vec2 position, int button) {
    Push({EventKind::Up, pointerId, position, button});
}

void Input::FeedCancelTouches() {
    Push({EventKind::CancelTouches});
}

void Input::FeedMouseMove(Vec2 position) {
    Push({EventKind::MouseMove, 0, position});
}

void Input::FeedWheel(float delta) {
    Event e{EventKind::Wheel};
    e.wheel = delta;
    Push(e);
}

void Input::FeedKey(KeyCode key, bool down) {
    Event e{EventKind::Key};
    e.key = key;
    e.down = down;
    Push(e);
}

void Input::FeedBackKey() {
    // Quitting bypasses the queue and happens during this call, not at the next BeginFrame.
    if (S().backLeaves) {
        if (Runtime* runtime = Runtime::CurrentOrNull())
            runtime->Quit();
        else
            Log::Error("Input.FeedBackKey: the back key leaves the app, but no runtime is running");
        return;
    }
    // Both go into the queue together, but the release is held back, so Escape is down for one
    // frame.
    FeedKey(KeyCode::Escape, true);
    FeedKey(KeyCode::Escape, false);
}

void Input::BeginFrame() {
    State& s = S();
    // Ended and canceled touches have been reported for one frame by now. They must go before the
    // loop below, which would turn them Stationary.
    std::erase_if(s.live, [](const LiveTouch& t) { return IsOver(t.phase); });
    for (LiveTouch& t : s.live) {
        t.phase = TouchPhase::Stationary;
        t.frameStart = t.position;
    }
    // Clearing the changes is what lets an event held back last frame apply now.
    s.buttonChange.fill(Unchanged);
    s.keyChange.fill(Unchanged);
    s.wheel = 0;
    s.mouseFrameStart = s.mouse;

    size_t applied = 0;
    // Stops at the first refusal even if later events could apply, which keeps their order. With
    // down, move, up queued for finger 1, this frame shows Began at the moved position and the
    // next shows Ended.
    while (applied < s.queue.size() && Apply(s.queue[applied]))
        ++applied;
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));

    s.touches.clear();
    for (LiveTouch& t : s.live) {
        // Compares net motion, so a finger that returns to its starting point stays Stationary.
        // Began, Ended and Canceled keep their phase even with a nonzero delta.
        if (t.phase == TouchPhase::Stationary && !(t.position == t.frameStart))
            t.phase = TouchPhase::Moved;
        s.touches.push_back({t.fingerId, t.position, t.position - t.frameStart, t.phase});
    }
    s.mouseDelta = s.mouse - s.mouseFrameStart;
}

void Input::Reset() {
    // Also drops queued events and sets the back key to leave the app again.
    S() = State{};
}

int Input::Install(Runtime& runtime) {
    // The state is static and outlives a runtime, so leftovers are cleared before the hook is
    // added.
    Reset();
    return runtime.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
}

} // namespace Engine
