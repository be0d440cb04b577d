#pragma once
// Scheduler bookkeeping of one started routine (internal to the core).

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <string>

namespace Engine {

class Component;

struct RoutineState {
    Routine::Handle handle;
    Ref<Component> owner;
    std::string name;
    bool running = false;  // inside its body right now
    bool finished = false; // ended or stopped; the coroutine frame is gone or going

    ~RoutineState() {
        if (handle)
            handle.destroy();
    }
};

} // namespace Engine
