#pragma once
// The program's main loop around a runtime: the desktop host (an SDL window, real time) and the
// headless host (no window, a simulated clock with a fixed step). Both open the settings store
// in the data folder, install the scene-data loaders and start the start scene.

#include "engine/core/runtime.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class DesktopWindow;
class HostServices;
class SettingsStore;

/// The largest window or frame side `--size` accepts: a frame of 8192 × 8192 is 256 MiB of pixels.
inline constexpr int kMaxFrameSide = 8192;

struct HostOptions {
    bool headless = false;
    /// Frames to run headless before quitting; -1 runs until the app quits.
    int frames = -1;
    /// The simulated clock's step per headless frame.
    double step = 1.0 / 60.0;
    /// Where the settings database lives; empty: the user's data folder.
    std::filesystem::path dataDir;
    /// The app's asset folder (scenes, resources, sprites, sounds).
    std::filesystem::path assetDir;
    std::string startScene;
    std::string productName = "Orvale Play";
    int width = 1280;
    int height = 800;
    /// Extra options later modules read (e.g. "--screenshot"), as given. The host itself reads
    /// "--script FILE" (headless input), "--record-audio FILE" (the headless mix as WAV) and
    /// "--gallery-dir DIR" (headless: exported pictures are written as files under DIR).
    std::vector<std::pair<std::string, std::string>> extra;
    /// "--startup-trace": each start-up step, the first presented frame and the teardown write
    /// their time since the host was made to stderr.
    bool startupTrace = false;

    /// The value of an extra option, or empty.
    std::string Extra(std::string_view name) const;
};

/// Reads the command line; on a bad option returns nothing and sets `error`.
std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string& error,
                                            const std::vector<std::string>& extraOptions = {});

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;

    /// Opens the settings store, installs the loaders and opens the start scene.
    bool Start();
    /// Runs the loop until the app quits (or, headless, until the frame count is reached);
    /// returns the process exit code.
    int Run();

    /// Headless: runs `n` frames of the fixed step.
    void RunFrames(int n);
    /// Headless: runs frames until `condition` holds or `maxFrames` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);
    /// Flushes the settings store; called on quit and on focus loss.
    void FlushSettings();

    Runtime& runtime() { return *m_runtime; }
    SettingsStore& settings() { return *m_settings; }
    const HostOptions& options() const { return m_options; }

    /// Work a module adds to host start-up (e.g. the renderer or the audio device), run by Start
    /// in the order added, after the runtime and settings exist and before the start scene opens.
    static void AddStartupStep(std::function<void(Host&)> step);
    /// How a desktop frame reaches the window once the runtime has run it (the renderer sets
    /// it); without one the window shows its background colour.
    void SetPresenter(std::function<void(DesktopWindow&)> presenter) { m_presenter = std::move(presenter); }
    /// The desktop window while the desktop loop runs, else null.
    DesktopWindow* window() { return m_window.get(); }
    /// How a frame is saved as a picture (the renderer sets it); scripts' screenshots use it.
    void SetScreenshotter(std::function<bool(const std::filesystem::path&)> screenshotter) {
        m_screenshotter = std::move(screenshotter);
    }
    /// Saves the last frame to `file` through the screenshotter; false (logged) without one or
    /// when it fails.
    bool TakeScreenshot(const std::filesystem::path& file);
    /// Input, platform services, audio and the script set up by Start, or null before it.
    HostServices* services() { return m_services.get(); }

    /// A requested output (a screenshot, the recording, the frame times) could not be written:
    /// logs `message` as an error, and Run ends with exit code 1.
    void ReportOutputFailure(const std::string& message);
    bool outputFailed() const { return m_outputFailed; }
    /// Work done once when Run's loop ends (finishing and checking requested outputs), in the
    /// order added.
    void AddFinishStep(std::function<void()> step) { m_finishSteps.push_back(std::move(step)); }

private:
    int RunHeadless();
    /// With --startup-trace: writes "startup-trace: <ms since the host was made> <what>" to stderr.
    void Trace(const char* what) const;
    int RunDesktop();

    HostOptions m_options;
    std::unique_ptr<Runtime> m_runtime;
    std::unique_ptr<SettingsStore> m_settings;
    std::function<void(DesktopWindow&)> m_presenter;
    std::function<bool(const std::filesystem::path&)> m_screenshotter;
    // NOTE: goes after the runtime (see ~Host): closing scenes may still use the platform services.
    std::unique_ptr<HostServices> m_services;
    std::unique_ptr<DesktopWindow> m_window;
    Runtime* m_previousRuntime = nullptr;
    std::vector<std::function<void()>> m_finishSteps;
    std::chrono::steady_clock::time_point m_made = std::chrono::steady_clock::now();
    bool m_started = false;
    bool m_outputFailed = false;
};

} // namespace Engine
