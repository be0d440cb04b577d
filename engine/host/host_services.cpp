#include "engine/host/host_services.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/host/desktop_input.h"
#include "engine/host/desktop_window.h"
#include "engine/host/host.h"
#include "engine/host/script.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace Engine {

struct HostServices::Bridges {
    FocusConnection focus;
};

HostServices::HostServices(Host& host) : m_host(host), m_bridges(std::make_unique<Bridges>()) {}

HostServices::~HostServices() {
    m_bridges.reset();
    m_testPlatform.reset();
}

std::unique_ptr<HostServices> HostServices::Start(Host& host, std::string& error) {
    const HostOptions& options = host.options();
    std::unique_ptr<HostServices> services(new HostServices(host));

    // The script is read first, so a faulty one stops the run before anything happens.
    if (std::string file = options.Extra("--script"); !file.empty()) {
        if (!options.headless) {
            error = "--script drives headless runs only; add --headless";
            return nullptr;
        }
        ScriptParseResult parsed = LoadScript(file);
        if (!parsed) {
            error = parsed.error;
            return nullptr;
        }
        services->m_script = std::make_unique<Script>(std::move(*parsed.script));
    }

    Runtime& runtime = host.runtime();
    Input::Install(runtime);

    if (options.headless) {
        // A test that brought its own doubles keeps them; otherwise the run gets fresh ones, which
        // the script sets.
        if (!dynamic_cast<TestHeadset*>(&Platform::Headset())) {
            services->m_testPlatform = std::make_unique<TestPlatform>();
            TestPlatform& doubles = *services->m_testPlatform;
            doubles.display.SetResolution({options.width, options.height});
            // A headless run speaks the language of its environment until a script says otherwise.
            doubles.language.SetSystemLanguage(DesktopLanguage().GetSystemLanguage());
            doubles.appInfo.SetProductName(options.productName);
            if (!options.dataDir.empty())
                doubles.appInfo.SetPersistentDataPath(options.dataDir);
        }
        // Exported pictures go to files, as on the desktop, when the run names a pictures folder.
        if (const std::string galleryDir = options.Extra("--gallery-dir"); !galleryDir.empty()) {
            PlatformServices withFiles = Platform::Current();
            withFiles.gallery = std::make_shared<DesktopGallery>(options.productName, galleryDir);
            Platform::SetCurrent(std::move(withFiles));
        }
        Audio::InstallHeadless(runtime, options.Extra("--record-audio"));
    } else {
        if (!options.dataDir.empty())
            Platform::SetCurrent(PlatformServices::Desktop(options.dataDir));
        if (!options.Extra("--record-audio").empty())
            Log::Warning(
                "--record-audio records headless runs only; the desktop plays through the sound card");
        Audio::InstallDesktop(runtime);
    }

    // Platform focus reports (a permission dialog, a script's focus line) reach the components,
    // and the window's focus changes reach the platform's listeners. Each side passes on only a
    // real change, so a report never comes back round.
    Runtime* rt = &runtime;
    services->m_bridges->focus = Platform::Focus().Connect([rt](bool hasFocus) {
        if (rt->hasFocus() != hasFocus)
            rt->SetFocus(hasFocus);
    });
    runtime.AddFocusHook([](bool hasFocus) {
        if (Platform::Focus().HasFocus() != hasFocus)
            Platform::Focus().ReportFocus(hasFocus);
    });
    // A device reports an answered permission dialog as focus lost and regained; between frames.
    runtime.AddHook(FramePhase::Input, [] {
        Platform::DeliverPermissionAnswers();
        Platform::PollDownloads();
    });
    return services;
}

int HostServices::RunScript() {
    if (!m_script)
        return 0;
    Runtime& runtime = m_host.runtime();
    const int limit = m_host.options().frames;
    int ran = 0;
    ScriptTarget target;
    target.step = m_host.options().step;
    target.runFrame = [&] {
        if (runtime.quitRequested() || (limit >= 0 && ran >= limit))
            return false;
        runtime.Frame(target.step);
        ++ran;
        return true;
    };
    target.screenshot = [this](const std::filesystem::path& file) { return m_host.TakeScreenshot(file); };
    return Engine::RunScript(*m_script, target) ? 0 : 1;
}

void HostServices::AttachWindow(DesktopWindow& window) {
    m_desktopInput = std::make_unique<DesktopInput>();
    DesktopInput* input = m_desktopInput.get();
    auto report = [input](int width, int height) {
        input->SetDrawableSize(width, height);
        if (auto* display = dynamic_cast<DesktopDisplay*>(&Platform::Display()))
            display->SetWindowSize(width, height);
    };
    report(window.width(), window.height());
    window.onEvent = [input](const void* event) { input->HandleEvent(event); };
    window.onResize = report;
}

} // namespace Engine
