/*
 * Gives tests a runtime of their own and a readable trace of what it calls. Probe's hooks append
 * its tag and a step name to one journal in call order, and a test compares that list with the one
 * it expects. RuntimeTest empties the journal and makes a new runtime current before the test
 * body, which then steps frames and reads the entries.
 */
#pragma once
// Test fixture: a component that records its lifecycle calls into a shared journal.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine::Testing {

// A static inside an inline function is one object for the whole program, so source files that
// include this header share the list.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public Component {
public:
    std::string tag = "?";
    int frames = 0;
    Ref<SceneObject> other;

    void Ping() { Journal().push_back(tag + ".Ping"); }
    void Count(int n) { Journal().push_back(tag + ".Count(" + std::to_string(n) + ")"); }

protected:
    void OnCreation() override { Journal().push_back(tag + ".create"); }
    void OnEnabled() override { Journal().push_back(tag + ".enable"); }
    void BeforeFirstFrame() override { Journal().push_back(tag + ".start"); }
    void EveryFrame() override {
        ++frames;
        Journal().push_back(tag + ".frame");
    }
    void OnDisabled() override { Journal().push_back(tag + ".disable"); }
    void OnDestroyed() override { Journal().push_back(tag + ".destroy"); }
    void OnFocusChanged(bool focus) override { Journal().push_back(tag + (focus ? ".focus" : ".blur")); }
};

/// A fresh runtime per test, the current one for its duration.
class RuntimeTest : public ::testing::Test {
public:
    RuntimeTest() {
        previous = Runtime::CurrentOrNull();
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        Journal().clear();
    }
    // The runtime is torn down while it is still the current one, so hooks that run during
    // teardown can reach it; the earlier runtime comes back afterwards.
    ~RuntimeTest() override {
        runtime.reset();
        Runtime::SetCurrent(previous);
    }
    void Step(int frames = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i)
            runtime->Frame(dt);
    }
    /// Adds a probe whose tag is set before its creation step runs.
    static Probe* AddProbe(SceneObject* o, std::string tag) {
        auto p = std::make_unique<Probe>();
        p->tag = std::move(tag);
        return static_cast<Probe*>(o->AttachComponent(std::move(p)));
    }
    /// The journal without per-frame entries, then cleared.
    static std::vector<std::string> TakeSteps() {
        // The filter matches ".frame" anywhere in an entry, so a tag holding that text would hide
        // its other steps too.
        std::vector<std::string> out;
        for (auto& e : Journal())
            if (e.find(".frame") == std::string::npos)
                out.push_back(e);
        Journal().clear();
        return out;
    }

    std::unique_ptr<Runtime> runtime;
    Runtime* previous = nullptr;
};

} // namespace Engine::Testing
