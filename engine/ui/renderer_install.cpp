// The scene renderer's place in the host: a start-up step that every host runs, so that linking
// the UI module is all a program does to get its frames drawn, presented and saved.

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/host/desktop_window.h"
#include "engine/host/host.h"
#include "engine/platform/platform.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/scene_renderer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace Engine {

namespace UI {

namespace {

// SVG rasters are kept between runs in --cache-dir, else in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) under the product's name; with neither, in memory only.
std::filesystem::path RasterCacheFolder(const HostOptions& options) {
    if (const std::string dir = options.Extra("--cache-dir"); !dir.empty())
        return std::filesystem::path(dir) / "rasters";
    std::filesystem::path home;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        home = xdg;
    else if (const char* user = std::getenv("HOME"); user && *user == '/')
        home = std::filesystem::path(user) / ".cache";
    return home.empty() ? home : home / options.productName / "rasters";
}

} // namespace

void InstallRenderer(Host& host) {
    SceneRenderer& renderer = SceneRenderer::Shared();
    renderer.Reset();
    Sprite::SetRasterCacheFolder(RasterCacheFolder(host.options()));
    // The headless screen is the size asked for on the command line, as the window is.
    if (auto* desktop = dynamic_cast<DesktopDisplay*>(&Platform::Display()))
        desktop->SetWindowSize(host.options().width, host.options().height);
    Runtime& runtime = host.runtime();
    // Scripts' screenshots (and anything else that asks the host for a picture) come from here.
    host.SetScreenshotter(
        [&renderer](const std::filesystem::path& file) { return renderer.SaveScreenshot(file); });
    if (!host.options().headless) {
        runtime.AddHook(FramePhase::Render, [&renderer] { renderer.RenderFrame(); });
        host.SetPresenter([&renderer](DesktopWindow& window) {
            // The window may have been resized since the frame was drawn; the next frame follows it.
            if (auto* desktop = dynamic_cast<DesktopDisplay*>(&Platform::Display()))
                if (desktop->GetResolution() != Vec2i{window.width(), window.height()} && window.width() > 0)
                    desktop->SetWindowSize(window.width(), window.height());
            // The frame's own rows, uploaded as they are drawn: no copy, no conversion.
            if (const RenderTexture* f = renderer.frame(); f && f->PremultipliedRows())
                window.PresentPremultiplied(f->PremultipliedRows(), f->width(), f->height(), f->Stride());
        });
        return;
    }
    // Frame pacing: every frame is drawn as a window would show it, and each frame's update and
    // drawing time goes to the file, one line of milliseconds per frame.
    const std::string frameTimes = host.options().Extra("--frame-times");
    if (!frameTimes.empty()) {
        auto out = std::make_shared<std::ofstream>(frameTimes);
        if (!*out)
            host.ReportOutputFailure("Frame times cannot be written to " + frameTimes);
        host.AddFinishStep([out, frameTimes, h = &host] {
            out->close();
            if (out->fail())
                h->ReportOutputFailure("Frame times could not be written to " + frameTimes);
        });
        auto began = std::make_shared<std::chrono::steady_clock::time_point>();
        runtime.AddHook(FramePhase::Input, [began] { *began = std::chrono::steady_clock::now(); });
        runtime.AddHook(FramePhase::Render, [&renderer] { renderer.RenderFrame(); });
        // A frame in which a scene opened names it after its time, so scene openings can be found.
        auto shown = std::make_shared<const Scene*>(nullptr);
        runtime.AddHook(FramePhase::EndOfFrame, [began, out, shown, rt = &runtime] {
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - *began;
            *out << took.count();
            if (const Scene* active = rt->activeScene(); active != *shown) {
                *shown = active;
                if (active)
                    *out << ' ' << active->name();
            }
            *out << '\n';
        });
    }
    const std::string screenshot = host.options().Extra("--screenshot");
    if (screenshot.empty())
        return;
    const int frames = host.options().frames;
    Host* h = &host;
    auto taken = std::make_shared<bool>(false);
    runtime.AddHook(FramePhase::Render, [&renderer, screenshot, frames, h, taken] {
        Runtime& rt = h->runtime();
        const bool last = rt.quitRequested() || (frames >= 0 && static_cast<int>(rt.frameCount()) >= frames);
        if (!last || *taken)
            return;
        *taken = true;
        if (renderer.SaveScreenshot(screenshot))
            Log::Info("Screenshot saved to " + screenshot);
        else
            h->ReportOutputFailure("The screenshot " + screenshot + " could not be written");
    });
    host.AddFinishStep([screenshot, h, taken] {
        if (!*taken)
            h->ReportOutputFailure("The screenshot " + screenshot +
                                   " was not taken: the run ended before a frame was drawn");
    });
}

} // namespace UI

namespace {

[[maybe_unused]] const bool kInstalled = [] {
    Host::AddStartupStep([](Host& host) { UI::InstallRenderer(host); });
    return true;
}();

} // namespace

} // namespace Engine
