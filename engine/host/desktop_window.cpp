#include "engine/host/desktop_window.h"

#include "engine/core/shared_library.h"
#include "engine/host/host.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace Engine {

DesktopWindow* DesktopWindow::current = nullptr;

struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    // Null where the display offers no accelerated renderer: frames are then copied straight
    // into the window's own surface (what SDL's software renderer would do, without the texture
    // it keeps in between: a second full-frame buffer, its clearing and one more copy a frame).
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    Uint32 textureFormat = 0;
    Uint64 lastPresent = 0;
    bool presented = false;
    bool vsync = false;

    // The streaming texture of `format` and size, made anew when either changes.
    void MakeTexture(Uint32 format, int width, int height) {
        if (texture && textureWidth == width && textureHeight == height && textureFormat == format)
            return;
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        textureWidth = width;
        textureHeight = height;
        textureFormat = format;
    }

    // The drawable size: the renderer's output, else the window surface's.
    void OutputSize(int& width, int& height) const {
        if (renderer) {
            SDL_GetRendererOutputSize(renderer, &width, &height);
        } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
            width = surface->w;
            height = surface->h;
        }
    }

    // Without a renderer: copies `frame` (scaled when its size differs) into the window surface,
    // over black when `blend`, and shows it.
    void ShowOnSurface(SDL_Surface* frame, bool blend) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target && frame) {
            if (blend || frame->w != target->w || frame->h != target->h)
                SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            SDL_SetSurfaceBlendMode(frame, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            if (frame->w == target->w && frame->h == target->h)
                SDL_BlitSurface(frame, nullptr, target, nullptr);
            else
                SDL_BlitScaled(frame, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window);
        }
        if (frame)
            SDL_FreeSurface(frame);
        Pace();
    }

    // `clear`: whether the texture lets the black underneath show (a texture copied without
    // blending over the whole window covers every pixel).
    void Show(bool clear) {
        if (clear || !texture) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        if (texture)
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        Pace();
    }

    // Without a refresh-rate wait (virtual displays), holds the loop near 60 frames a second; the
    // first frame is shown at once.
    void Pace() {
        Uint64 now = SDL_GetTicks64();
        if (!vsync && presented && now - lastPresent < 16)
            SDL_Delay(static_cast<Uint32>(16 - (now - lastPresent)));
        lastPresent = SDL_GetTicks64();
        presented = true;
    }
};

namespace {

// Whether the window is on an X server that renders without a graphics card: one that offers no
// direct rendering (Xvfb, a remote or VNC display). There SDL's accelerated renderer runs OpenGL in
// software, and setting it up and uploading every frame costs more than copying the frame into the
// window's own surface. A server with direct rendering, or any other video driver, keeps the
// renderer (and its refresh-rate wait). A renderer chosen through SDL_RENDER_DRIVER is respected.
bool IsX11WithoutDirectRendering() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = std::getenv("SDL_RENDER_DRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || (chosen && *chosen))
        return false;
    // SDL has loaded the X library already; opening it again only takes another reference.
    auto x11 = SharedLibrary::Open({"libX11.so.6"});
    if (!x11)
        return false;
    using OpenDisplay = void*(const char*);
    using QueryExtension = int(void*, const char*, int*, int*, int*);
    using CloseDisplay = int(void*);
    OpenDisplay* openDisplay = nullptr;
    QueryExtension* queryExtension = nullptr;
    CloseDisplay* closeDisplay = nullptr;
    if (!x11.value().Bind(openDisplay, "XOpenDisplay") || !x11.value().Bind(queryExtension, "XQueryExtension") ||
        !x11.value().Bind(closeDisplay, "XCloseDisplay"))
        return false;
    void* display = openDisplay(nullptr);
    if (!display)
        return false;
    bool direct = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        direct = direct || queryExtension(display, extension, &opcode, &event, &error) != 0;
    }
    closeDisplay(display);
    return !direct;
}

} // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const std::string& title, int width, int height,
                                                   std::string& error) {
    // SDL would quietly pick an off-screen driver; a person starting the app wants to hear why
    // no window appears. An explicitly chosen driver (tests use "dummy") is respected.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!hasDisplay && !(driver && *driver)) {
        error = "no display found (DISPLAY is not set). Run it under a virtual display with "
                "`xvfb-run -s \"-screen 0 1280x800x24\" make run`, or headless with `--headless`.";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display could be opened (") + SDL_GetError() +
                "). Run it under a virtual display with `xvfb-run -s \"-screen 0 1280x800x24\" make run`, "
                "or headless with `--headless`.";
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    w->m_impl = std::make_unique<Impl>();
    w->m_impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->m_impl->window) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return nullptr;
    }
    if (IsX11WithoutDirectRendering()) {
        // The window's own surface, not one SDL would back with that same software renderer.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    } else {
        w->m_impl->renderer =
            SDL_CreateRenderer(w->m_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!w->m_impl->renderer && !SDL_GetWindowSurface(w->m_impl->window)) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (w->m_impl->renderer && SDL_GetRendererInfo(w->m_impl->renderer, &info) == 0)
        w->m_impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->m_impl->OutputSize(w->m_width, w->m_height);
    current = w.get();
    return w;
}

DesktopWindow::~DesktopWindow() {
    if (current == this)
        current = nullptr;
    if (m_impl) {
        if (m_impl->texture)
            SDL_DestroyTexture(m_impl->texture);
        if (m_impl->renderer)
            SDL_DestroyRenderer(m_impl->renderer);
        if (m_impl->window)
            SDL_DestroyWindow(m_impl->window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopWindow::Pump(Host& host) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            host.runtime().Quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                host.runtime().SetFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                host.runtime().SetFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m_impl->OutputSize(m_width, m_height);
                if (onResize)
                    onResize(m_width, m_height);
            }
            break;
        default:
            if (onEvent)
                onEvent(&e);
            break;
        }
    }
}

void DesktopWindow::Present(const uint8_t* rgba, int width, int height) {
    Impl& d = *m_impl;
    if (!d.renderer) {
        // Straight alpha, shown over black.
        d.ShowOnSurface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ABGR8888),
                        true);
        return;
    }
    d.MakeTexture(SDL_PIXELFORMAT_ABGR8888, width, height);
    if (d.texture) {
        // Straight alpha, shown over the black clear colour.
        SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(d.texture, nullptr, rgba, width * 4);
    }
    d.Show(true);
}

void DesktopWindow::PresentPremultiplied(const uint8_t* argb, int width, int height, int stride) {
    Impl& d = *m_impl;
    // SDL's XRGB8888 is the same native-endian 32-bit word as the rows' ARGB, with the alpha byte
    // ignored: premultiplied colour is exactly the colour over black, so no pixel needs converting.
    if (!d.renderer) {
        d.ShowOnSurface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(argb), width, height, 32, stride,
                                                           SDL_PIXELFORMAT_XRGB8888),
                        false);
        return;
    }
    d.MakeTexture(SDL_PIXELFORMAT_XRGB8888, width, height);
    if (d.texture) {
        SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
        SDL_UpdateTexture(d.texture, nullptr, argb, stride);
    }
    d.Show(false);
}

void DesktopWindow::PresentEmpty() {
    Impl& d = *m_impl;
    if (!d.renderer) {
        if (SDL_Surface* target = SDL_GetWindowSurface(d.window)) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0xF4, 0xEF, 0xE6));
            SDL_UpdateWindowSurface(d.window);
        }
        d.Pace();
        return;
    }
    SDL_SetRenderDrawColor(d.renderer, 0xF4, 0xEF, 0xE6, 255);
    SDL_RenderClear(d.renderer);
    SDL_RenderPresent(d.renderer);
    d.Pace();
}

} // namespace Engine
