#pragma once
// The UI tests' fixture: a fresh runtime with the input phase installed, a test display of a
// chosen size, quiet logs and the system fonts, plus builders for canvases and UI objects.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/scene_renderer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UITest {

class UIFixture : public ::testing::Test {
public:
    UIFixture() {
        previous = Runtime::CurrentOrNull();
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        runtime->CreateScene("UITest");
        Input::Install(*runtime);
        display().SetResolution({800, 600});
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        FontRegistry::Shared().LoadSystemFonts();
        SceneRenderer::Shared().Reset();
    }
    ~UIFixture() override {
        runtime.reset();
        Runtime::SetCurrent(previous);
        Input::Reset();
        SceneRenderer::Shared().Reset();
        Log::SetEchoToStderr(true);
    }

    TestDisplay& display() { return platform.display; }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(1.0 / 60.0);
    }

    /// A root canvas with a raycaster (and an event system object beside it when asked).
    Canvas* MakeCanvas(const std::string& name = "Canvas", bool withEventSystem = true) {
        SceneObject* o = SceneObject::Create(name);
        o->AddComponent<UIRect>();
        auto* canvas = o->AddComponent<Canvas>();
        o->AddComponent<GraphicRaycaster>();
        if (withEventSystem && !eventSystem) {
            SceneObject* es = SceneObject::Create("EventSystem");
            eventSystem = es->AddComponent<EventSystem>();
        }
        return canvas;
    }

    /// A UI object under `parent` with a rectangle at `position` (anchored at the parent's centre).
    static UIRect* MakeRect(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
        SceneObject* o = SceneObject::Create(name);
        o->transform.SetParent(&parent.transform, false);
        auto* r = o->AddComponent<UIRect>();
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        return r;
    }

    /// An image on a new UI object.
    static UIImage* MakeImage(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                              ColorRGBA color = ColorRGBA::White()) {
        UIRect* r = MakeRect(parent, name, position, size);
        auto* image = r->sceneObject().AddComponent<UIImage>();
        image->SetColor(color);
        return image;
    }

    /// Feeds a press, a path of moves (one per frame) and a release at the last point.
    void Tap(Vec2 at, int pointer = 0) {
        Input::FeedPointerDown(pointer, at);
        Step();
        Input::FeedPointerUp(pointer, at);
        Step();
    }

    std::unique_ptr<Runtime> runtime;
    Runtime* previous = nullptr;
    TestPlatform platform;
    EventSystem* eventSystem = nullptr;
};

/// True when each channel of `a` is within `tolerance` (0..255 units) of `b`.
inline bool NearBytes(ColorRGBA a, ColorRGBA b, float tolerance = 3) {
    return std::abs(a.r - b.r) * 255 <= tolerance && std::abs(a.g - b.g) * 255 <= tolerance &&
           std::abs(a.b - b.b) * 255 <= tolerance && std::abs(a.a - b.a) * 255 <= tolerance;
}

} // namespace Engine::UITest
