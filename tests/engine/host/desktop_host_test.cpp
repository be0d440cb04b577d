// The desktop host in a real window under a virtual display: SDL events pushed into the window's
// queue must come out of Input as the app reads them. The parent test starts this same binary
// under xvfb-run, where the child test does the work.

#include "engine/core/log.h"
#include "engine/host/desktop_window.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Engine;

namespace {

constexpr const char* kChildVariable = "ORVALE_DESKTOP_HOST_CHILD";

SDL_Window* FindWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            return w;
    return nullptr;
}

void PushMouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(FindWindow());
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

TEST(DesktopHostChild, AClickAndTheBackKeyArriveThroughTheWindow) {
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs only inside the virtual display that DesktopHostTest starts";
    Log::SetEchoToStderr(true);
    auto dir = std::filesystem::temp_directory_path() / ("orvale-desktop-test-" + std::to_string(getpid()));
    HostOptions o;
    o.dataDir = dir;
    o.width = 320;
    o.height = 240;
    o.frames = 1200; // a bound, should the quit never come
    Host host(o);
    ASSERT_TRUE(host.Start());

    std::vector<std::string> seen;
    Vec2 clicked{-1, -1};
    int resized = 0;
    host.runtime().AddHook(FramePhase::Events, [&] {
        const auto frame = host.runtime().frameCount();
        DesktopWindow* window = DesktopWindow::current;
        ASSERT_NE(window, nullptr);
        for (const Touch& t : Input::touches())
            if (t.phase == TouchPhase::Began) {
                clicked = t.position;
                seen.push_back("began");
            } else if (t.phase == TouchPhase::Ended) {
                seen.push_back("ended");
            }
        if (Input::GetKeyDown(KeyCode::Escape))
            seen.push_back("escape");
        if (frame == 3) {
            PushMouseButton(SDL_MOUSEBUTTONDOWN, 100, 40);
            PushMouseButton(SDL_MOUSEBUTTONUP, 100, 40);
            Input::SetBackButtonLeavesApp(false);
            PushKey(SDLK_ESCAPE, SDL_KEYDOWN);
            PushKey(SDLK_ESCAPE, SDL_KEYUP);
        }
        // Resized only once the click is through: positions are converted with the window's size.
        if (frame == 10)
            SDL_SetWindowSize(FindWindow(), 400, 300);
        if (frame > 10 && !resized && Platform::Display().GetResolution() == (Vec2i{400, 300}))
            resized = static_cast<int>(frame);
        // Once the click and the resize are through, the Android back key ends the run.
        if (seen.size() >= 3 && resized && !Input::backButtonLeavesApp()) {
            Input::SetBackButtonLeavesApp(true);
            PushKey(SDLK_AC_BACK, SDL_KEYDOWN);
        }
    });
    EXPECT_EQ(host.Run(), 0);
    EXPECT_TRUE(host.runtime().quitRequested()) << "the back key quit the app";
    EXPECT_LT(host.runtime().frameCount(), 1200u);
    // All four events came in one frame; each undoing event waited a frame with those after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "ended", "escape"}));
    // Mouse y 40 from the top of a 240-pixel window is 200 from the bottom.
    EXPECT_EQ(clicked, (Vec2{100, 200}));
    EXPECT_GT(resized, 10) << "the window's new size reached the display";
    std::filesystem::remove_all(dir);
}

TEST(DesktopHostTest, TheDesktopHostRunsUnderAVirtualDisplay) {
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "this is the child";
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed; the desktop host is not tried";
    std::array<char, 4096> self{};
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(n, 0);
    // The window is real, so the sanitizers' leak check would count the X libraries' caches.
    std::string command = std::string("env -u SDL_VIDEODRIVER ") + kChildVariable +
                          "=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          "timeout 60 xvfb-run -a -s '-screen 0 640x480x24' '" +
                          std::string(self.data(), static_cast<size_t>(n)) +
                          "' --gtest_filter=DesktopHostChild.* 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buffer{};
    while (size_t got = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[       OK ] DesktopHostChild.AClickAndTheBackKeyArriveThroughTheWindow"),
              std::string::npos)
        << output;
}

} // namespace
