#pragma once
// The desktop window: an SDL window with a renderer that shows the frames the engine draws,
// paced by the display's refresh rate. Closing it quits; its focus changes reach the runtime.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class Host;

class DesktopWindow {
public:
    /// Opens the window; on failure returns null and sets `error` to a plain explanation.
    static std::unique_ptr<DesktopWindow> Open(const std::string& title, int width, int height,
                                               std::string& error);
    ~DesktopWindow();

    /// Handles the pending window events (quit, focus, resize) and hands the others to `onEvent`.
    void Pump(Host& host);
    /// Shows an RGBA frame (straight alpha, top row first) scaled to the window.
    void Present(const uint8_t* rgba, int width, int height);
    /// Shows a frame of premultiplied ARGB32 rows (native-endian 32-bit words, as the renderer
    /// draws them; `stride` bytes apart, top row first) as it is: no pixel is converted or copied
    /// before the upload. Where a pixel is not opaque it shows over black, as Present does.
    void PresentPremultiplied(const uint8_t* argb, int width, int height, int stride);
    /// Shows an empty frame in the background colour (before anything draws).
    void PresentEmpty();
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Events the window does not handle itself (pointers, keys, wheel) go here.
    std::function<void(const void* sdlEvent)> onEvent;
    /// Called when the window's drawable size changes.
    std::function<void(int width, int height)> onResize;

    /// The window of the running desktop host, or null.
    static DesktopWindow* current;

private:
    DesktopWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width = 0, m_height = 0;
};

} // namespace Engine
