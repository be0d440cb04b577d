/*
 * Translates SDL mouse, wheel, finger and key events into Input feeds. HandleEvent picks the event
 * kind, and the helpers map buttons, keys, positions and finger ids; whatever they cannot map is
 * dropped before it reaches Input. Both mouse and finger positions depend on the size last given
 * to SetDrawableSize, so that must be set before events arrive and again after a resize. The
 * finger table lives from one event to the next, tying each finger's motion and lift to its press.
 */
#include "engine/host/desktop_input.h"

#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>

namespace Engine {

namespace {

int ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return Input::kLeftButton;
    case SDL_BUTTON_RIGHT:
        return Input::kRightButton;
    case SDL_BUTTON_MIDDLE:
        return Input::kMiddleButton;
    // Other buttons, such as the side ones, give -1, which HandleEvent drops.
    default:
        return -1;
    }
}

KeyCode KeyOf(SDL_Keycode key) {
    // Relies on KeyCode listing the letters in order without gaps, as SDL does: SDLK_c is 2 past
    // SDLK_a, so it becomes A + 2. The digits below work the same way.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    default:
        return KeyCode::None;
    }
}

} // namespace

void DesktopInput::SetDrawableSize(int width, int height) {
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

Vec2 DesktopInput::FromWindow(float x, float y, int windowWidth, int windowHeight) const {
    // With a high-density display the drawable has more pixels than the window has points.
    float sx =
        windowWidth > 0 && m_width > 0 ? static_cast<float>(m_width) / static_cast<float>(windowWidth) : 1;
    float sy = windowHeight > 0 && m_height > 0
                   ? static_cast<float>(m_height) / static_cast<float>(windowHeight)
                   : 1;
    // Scales first, then flips y. For an 800x600 window with a 1600x1200 drawable, the point (100,
    // 50) becomes (200, 1200 - 100) = (200, 1100).
    return {x * sx, static_cast<float>(m_height) - y * sy};
}

Vec2 DesktopInput::FromWindowId(uint32_t windowId, int x, int y) const {
    int w = 0, h = 0;
    // Id 0 or a window SDL no longer knows leaves the size at 0, which FromWindow reads as a scale
    // of 1.
    if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr)
        SDL_GetWindowSize(window, &w, &h);
    return FromWindow(static_cast<float>(x), static_cast<float>(y), w, h);
}

int DesktopInput::FingerFor(int64_t sdlFinger, bool add) {
    for (const auto& [sdl, id] : m_fingers)
        if (sdl == sdlFinger)
            return id;
    // Motion or lift of a finger whose press was not seen gets no id.
    if (!add)
        return -1;
    int id = 1;
    // Takes the lowest unused number: with 1 and 3 held, the next finger gets 2.
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    m_fingers.emplace_back(sdlFinger, id);
    return id;
}

void DesktopInput::HandleEvent(const void* sdlEvent) {
    if (!sdlEvent)
        return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return;
        int button = ButtonOf(e.button.button);
        if (button < 0)
            return;
        Vec2 p = FromWindowId(e.button.windowID, e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN)
            Input::FeedPointerDown(0, p, button);
        else
            Input::FeedPointerUp(0, p, button);
        return;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            Input::FeedPointerMove(0, FromWindowId(e.motion.windowID, e.motion.x, e.motion.y));
        return;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            return;
        float notches = e.wheel.preciseY;
        // SDL reports a flipped direction when the system reverses scrolling; negating it keeps
        // positive meaning away from the user.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            Input::FeedWheel(notches);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come as fractions of the window.
        Vec2 p{e.tfinger.x * static_cast<float>(m_width),
               (1.0f - e.tfinger.y) * static_cast<float>(m_height)};
        // Only a press may add a finger to the table.
        int id = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0)
            return;
        if (e.type == SDL_FINGERDOWN) {
            Input::FeedPointerDown(id, p);
        } else if (e.type == SDL_FINGERMOTION) {
            Input::FeedPointerMove(id, p);
        } else {
            Input::FeedPointerUp(id, p);
            // Frees the number for a later finger. It has to come after the id was looked up, and
            // without it the table would keep growing.
            std::erase_if(m_fingers, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
        }
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat)
            return;
        SDL_Keycode sym = e.key.keysym.sym;
        // Both press and release end here, so the release is swallowed and the back key is fed
        // once per press.
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
            if (e.type == SDL_KEYDOWN)
                Input::FeedBackKey();
            return;
        }
        if (KeyCode key = KeyOf(sym); key != KeyCode::None)
            Input::FeedKey(key, e.type == SDL_KEYDOWN);
        return;
    }
    default:
        return;
    }
}

} // namespace Engine
