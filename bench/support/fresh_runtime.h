#pragma once

// A runtime of the benchmark's own, current while the object lives; the one current before comes
// back afterwards.

#include "engine/core/runtime.h"

#include <memory>

namespace BenchSupport {

struct FreshRuntime {
    FreshRuntime() {
        previous = Engine::Runtime::CurrentOrNull();
        Engine::Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::Runtime::SetCurrent(runtime.get());
    }
    ~FreshRuntime() {
        runtime.reset();
        Engine::Runtime::SetCurrent(previous);
    }
    FreshRuntime(const FreshRuntime&) = delete;
    FreshRuntime& operator=(const FreshRuntime&) = delete;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::Runtime* previous;
};

} // namespace BenchSupport
