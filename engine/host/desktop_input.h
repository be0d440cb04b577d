#pragma once
// The desktop window's input events turned into Input feeds.
//
// - The mouse: the left button is touch 0 (and mouse button 0), the right and middle buttons are
//   mouse buttons 1 and 2; the wheel's notches are fed as they come (positive: away from the user).
// - Touch screens: every finger becomes a touch of its own, numbered from 1 upwards with the
//   lowest number free (0 stays the mouse's). The mouse events the system makes up from touches
//   are dropped, so a finger is not counted twice.
// - Keys: Escape and the Android back key are the system back key (Input::FeedBackKey); the other
//   keys the app knows are fed down and up, key repeat dropped.
// Positions are converted from window coordinates (top-left origin, in points) to drawable
// pixels with the origin at the bottom-left and y up.

#include "engine/math/vec.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class DesktopInput {
public:
    /// Handles one SDL event (an `SDL_Event*`); kinds it does not know are ignored.
    void HandleEvent(const void* sdlEvent);
    /// The window's drawable size in pixels, which pointer positions are converted into.
    void SetDrawableSize(int width, int height);

    /// A window point (top-left origin) as a screen pixel position (bottom-left origin, y up),
    /// given the window's size in points.
    Vec2 FromWindow(float x, float y, int windowWidth, int windowHeight) const;

private:
    Vec2 FromWindowId(uint32_t windowId, int x, int y) const;
    int FingerFor(int64_t sdlFinger, bool add);

    int m_width = 0, m_height = 0;
    std::vector<std::pair<int64_t, int>> m_fingers; // SDL finger → touch finger id
};

} // namespace Engine
