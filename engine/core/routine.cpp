/*
 * Ends, moves and queries routines, and gives the wait types the current Runtime's clocks without
 * their header having to include it.
 */
#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/routine_state.h"
#include "engine/core/runtime.h"

#include <exception>

namespace Engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // The rethrow serves to learn the exception's type. Swallowing it here lets the coroutine
        // reach its final suspend point, so ResumeRoutine finds it done and frees it.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an error: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown error");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            m_handle.destroy();
        m_handle = other.m_handle;
        other.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle)
        m_handle.destroy();
}

bool RoutineHandle::IsRunning() const {
    auto s = m_state.lock();
    return s && !s->finished;
}

namespace detail {
double GameTimeNow() {
    return Runtime::Current().gameTime();
}
double RealTimeNow() {
    return Runtime::Current().realTime();
}
uint64_t FrameNow() {
    return Runtime::Current().frameCount();
}
} // namespace detail

} // namespace Engine
