/*
 * Reads the command line into options, then carries one runtime through start-up, its frame loop
 * and teardown. Run calls Start, which opens the settings store, starts the services, runs the
 * registered start-up steps and loads the start scene, in that order. The loop then gives each
 * frame a fixed step (headless) or the measured time (desktop) and stops on a quit or a frame
 * limit. Changed settings stay pending until a flush at the end of a frame, on focus loss or at
 * shutdown.
 */
#include "engine/host/host.h"

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/resources.h"
#include "engine/data/scene_data.h"
#include "engine/host/desktop_window.h"
#include "engine/host/host_services.h"
#include "engine/platform/system_language.h"
#include "engine/settings/settings_store.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {

// The list is a local static, built on first use, so AddStartupStep works even from another file's
// static initialiser. It belongs to the process, not to one host: a second host runs the same
// steps again.
std::vector<std::function<void(Host&)>>& StartupSteps() {
    static std::vector<std::function<void(Host&)>> steps;
    return steps;
}

// The whole string must be the number: "0.5" passes, while "0.5s" stops strtod at the s and fails.
// strtod also reads "nan" and "inf", so the caller must check the range.
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty();
}

bool ParseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

std::string HostOptions::Extra(std::string_view name) const {
    // The first match wins, so an extra option given twice keeps its first value, while the
    // options with fields of their own keep the last one.
    for (const auto& [k, v] : extra)
        if (k == name)
            return v;
    return {};
}

std::optional<HostOptions> ParseHostOptions(int argc, const char* const* argv, std::string& error,
                                            const std::vector<std::string>& extraOptions) {
    HostOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--startup-trace") {
            o.startupTrace = true;
        } else if (arg == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames) || o.frames < 0) {
                error = error.empty() ? "--frames needs a whole number of frames" : error;
                return std::nullopt;
            }
        } else if (arg == "--step") {
            // Written as !(step > 0) rather than step <= 0 so that NaN, which ParseDouble lets
            // through, is refused too. A step of exactly 1 passes.
            if (!value(v) || !ParseDouble(v, o.step) || !(o.step > 0) || o.step > 1) {
                error = error.empty() ? "--step needs seconds between 0 and 1" : error;
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            if (!value(v))
                return std::nullopt;
            o.dataDir = v;
        } else if (arg == "--assets") {
            if (!value(v))
                return std::nullopt;
            o.assetDir = v;
        } else if (arg == "--scene") {
            if (!value(v))
                return std::nullopt;
            o.startScene = v;
        } else if (arg == "--size") {
            auto x = v.find('x');
            // The value must be read before x is looked up in it. For "1280x800" x is 4, giving
            // width "1280" and height "800"; "1280x800x2" fails because ParseInt refuses "800x2".
            if (!value(v) || (x = v.find('x')) == std::string::npos || !ParseInt(v.substr(0, x), o.width) ||
                !ParseInt(v.substr(x + 1), o.height) || o.width <= 0 || o.height <= 0) {
                error = "--size needs WIDTHxHEIGHT";
                return std::nullopt;
            }
            if (o.width > kMaxFrameSide || o.height > kMaxFrameSide) {
                error = "--size " + v + " is larger than a frame can be (" + std::to_string(kMaxFrameSide) +
                        "x" + std::to_string(kMaxFrameSide) + ")";
                return std::nullopt;
            }
        } else if (arg == "--script" || arg == "--record-audio" || arg == "--gallery-dir" ||
                   std::find(extraOptions.begin(), extraOptions.end(), arg) != extraOptions.end()) {
            if (!value(v))
                return std::nullopt;
            o.extra.emplace_back(arg, v);
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return o;
}

void Host::AddStartupStep(std::function<void(Host&)> step) {
    // Add steps before Start, which walks this list once. A step that added another during that
    // walk could move the vector's storage under the loop.
    StartupSteps().push_back(std::move(step));
}

Host::Host(HostOptions options) : m_options(std::move(options)) {
    KeepPictureMemoryForReuse();
    // Remembers the runtime that was current so the destructor can put it back, and clears it so
    // the new runtime is built with none current. Hosts whose lifetimes overlap must therefore be
    // destroyed in reverse order.
    m_previousRuntime = Runtime::CurrentOrNull();
    Runtime::SetCurrent(nullptr);
    m_runtime = std::make_unique<Runtime>();
    Runtime::SetCurrent(m_runtime.get());
}

Host::~Host() {
    Trace("teardown begins");
    // The window goes first, since its callbacks hold a plain pointer to the input object that the
    // services own.
    m_window.reset();
    FlushSettings();
    m_runtime.reset(); // closing scenes may still write settings
    m_services.reset();
    // Commits what the closing scenes wrote, so the store has to stay open until here.
    FlushSettings();
    if (m_settings && &SettingsStore::Current() == m_settings.get())
        SettingsStore::SetCurrent(nullptr);
    m_settings.reset();
    Runtime::SetCurrent(m_previousRuntime);
    Trace("teardown done");
}

void Host::Trace(const char* what) const {
    if (!m_options.startupTrace)
        return;
    const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - m_made;
    std::fprintf(stderr, "startup-trace: %8.2f ms %s\n", since.count(), what);
}

bool Host::Start() {
    if (m_started)
        return true;
    m_started = true;
    // Before anything loads: the picture libraries abort on a locale variable that is not UTF-8.
    KeepLocaleEnvironmentValid();
    if (!m_options.assetDir.empty())
        Resources::SetAssetRoot(m_options.assetDir);
    auto db = m_options.dataDir.empty() ? SettingsStore::DefaultDatabasePath(m_options.productName)
                                        : m_options.dataDir / "settings.sqlite3";
    Trace("start");
    m_settings = SettingsStore::Open(db);
    SettingsStore::SetCurrent(m_settings.get());
    Trace("settings store opened");

    // Whatever a frame changed is committed at its end; focus loss commits at once.
    m_runtime->AddHook(FramePhase::EndOfFrame, [this] {
        if (m_settings->HasPendingChanges())
            m_settings->Flush();
    });
    m_runtime->AddFocusHook([this](bool hasFocus) {
        if (!hasFocus)
            FlushSettings();
    });
    Data::Install(*m_runtime);
    Trace("scene loaders installed");
    std::string error;
    // Comes before the start-up steps and the scene so that both find input, platform and audio in
    // place. A faulty script ends the start here, before any scene loads.
    m_services = HostServices::Start(*this, error);
    if (!m_services) {
        Log::Error(error);
        return false;
    }
    Trace("platform services started");
    for (auto& step : StartupSteps())
        step(*this);
    Trace("start-up steps done");
    if (m_options.startScene.empty())
        return true;
    const bool loaded = m_runtime->LoadSceneNow(m_options.startScene, SceneLoadMode::Single);
    Trace("start scene loaded");
    return loaded;
}

void Host::FlushSettings() {
    if (m_settings && m_settings->HasPendingChanges())
        m_settings->Flush();
}

void Host::RunFrames(int n) {
    for (int i = 0; i < n && !m_runtime->quitRequested(); ++i)
        m_runtime->Frame(m_options.step);
}

bool Host::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    // The condition is asked before each frame and once more after the last, so a change made by
    // the final frame counts and a maxFrames of 0 still asks once. A quit request does not end
    // this loop.
    for (int i = 0; i < maxFrames; ++i) {
        if (condition())
            return true;
        m_runtime->Frame(m_options.step);
    }
    return condition();
}

int Host::Run() {
    if (!Start())
        return 1;
    int code = m_options.headless ? RunHeadless() : RunDesktop();
    FlushSettings();
    // These run before the exit code is settled, so a failure they pass to ReportOutputFailure
    // still counts. On the desktop the window is already closed by now.
    for (auto& step : m_finishSteps)
        step();
    m_finishSteps.clear();
    if (const std::string file = m_options.Extra("--record-audio"); !file.empty() && m_options.headless) {
        AudioSystem* audio = Audio::SystemOrNull(*m_runtime);
        NullAudioDevice* device = audio ? audio->nullDevice() : nullptr;
        if (!device || !device->StopRecording())
            ReportOutputFailure("The recording " + file + " could not be written");
    }
    return m_outputFailed && code == 0 ? 1 : code;
}

void Host::ReportOutputFailure(const std::string& message) {
    Log::Error(message);
    m_outputFailed = true;
}

bool Host::TakeScreenshot(const std::filesystem::path& file) {
    if (!m_screenshotter) {
        Log::Error("Host: no renderer takes screenshots in this run (" + file.string() + ")");
        return false;
    }
    return m_screenshotter(file);
}

int Host::RunHeadless() {
    if (m_services && m_services->hasScript())
        return m_services->RunScript();
    if (m_options.frames >= 0)
        RunFrames(m_options.frames);
    else
        while (!m_runtime->quitRequested())
            m_runtime->Frame(m_options.step);
    return 0;
}

int Host::RunDesktop() {
    std::string error;
    m_window = DesktopWindow::Open(m_options.productName, m_options.width, m_options.height, error);
    if (!m_window) {
        Log::Error(m_options.productName + ": " + error);
        return 1;
    }
    Trace("window opened");
    if (m_services)
        m_services->AttachWindow(*m_window);
    // The clock starts once the window is open and attached, so the first frame's time does not
    // include opening it.
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!m_runtime->quitRequested()) {
        m_window->Pump(*this);
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / frequency;
        last = now;
        const bool first = m_runtime->frameCount() == 0;
        if (first)
            Trace("first events pumped");
        m_runtime->Frame(dt);
        if (first)
            Trace("first frame drawn");
        if (m_presenter)
            m_presenter(*m_window);
        else
            m_window->PresentEmpty();
        if (first)
            Trace("first frame presented");
        // The limit is tested after a frame has run, so on the desktop --frames 0 still shows one
        // frame, while headless it runs none.
        if (m_options.frames >= 0 && static_cast<int>(m_runtime->frameCount()) >= m_options.frames)
            break;
    }
    m_window.reset();
    Trace("window closed");
    return 0;
}

} // namespace Engine
