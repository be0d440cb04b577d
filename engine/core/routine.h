#pragma once
// Routines: resumable functions (C++20 coroutines) driven by the frame loop and owned by a
// component. A routine waits seconds of game or real time, one frame, until a condition holds,
// or for another routine to end:
//
//   Routine Blink() {
//       while (true) {
//           co_await WaitForSeconds(0.5f);
//           image->SetEnabled(!image->enabled());
//       }
//   }
//   StartRoutine(Blink(), "blink");
//
// Starting a routine runs its body at once, up to its first wait. A routine stops when its
// owner's object is deactivated, when the owner is destroyed, or when stopped; disabling the
// owner component alone does not stop it.
//
// NOTE: g++ 12 destroys the temporaries of a co_await expression a second time when a routine
// is stopped while it waits there. The timed waits hold only numbers, so they may be temporaries;
// a condition and a routine handle hold more, so they are awaited by name only — their
// temporary forms do not compile: `WaitUntil w(cond); co_await w;` and `co_await handle;`.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

struct RoutineState;

enum class RoutineWait { None, GameSeconds, RealSeconds, Frame, Until, Routine };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;
        uint64_t frame = 0;
        std::unique_ptr<std::function<bool()>> condition;
        std::weak_ptr<RoutineState> awaited;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    Handle m_handle;
};

/// A handle to a started routine; co_await it to wait for its end.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : m_state(std::move(state)) {}
    /// True while the routine has neither ended nor been stopped.
    bool IsRunning() const;
    const std::weak_ptr<RoutineState>& state() const { return m_state; }

    /// Waits for the routine's end; only a named handle can be awaited (see the note above).
    struct Awaiter {
        const RoutineHandle* handle;
        bool await_ready() const { return !handle->IsRunning(); }
        void await_suspend(Routine::Handle h) const {
            h.promise().wait = RoutineWait::Routine;
            h.promise().awaited = handle->m_state;
        }
        void await_resume() const {}
    };
    Awaiter operator co_await() const& { return Awaiter{this}; }
    void operator co_await() const&& = delete;

private:
    std::weak_ptr<RoutineState> m_state;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
uint64_t FrameNow();
} // namespace detail

/// Waits `seconds` of scaled game time (a time scale of 0 holds the routine).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = RoutineWait::GameSeconds;
        h.promise().resumeAt = detail::GameTimeNow() + seconds;
    }
    void await_resume() const {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = RoutineWait::RealSeconds;
        h.promise().resumeAt = detail::RealTimeNow() + seconds;
    }
    void await_resume() const {}
};

/// Waits until the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = RoutineWait::Frame;
        h.promise().frame = detail::FrameNow();
    }
    void await_resume() const {}
};

/// Waits until `condition` holds; it is checked once per frame, from the next frame on. Name it
/// and await the name (see the note above):
///
///   WaitUntil loaded([op] { return op->isDone; });
///   co_await loaded;
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}

    struct Awaiter {
        const WaitUntil* wait;
        bool await_ready() const { return false; }
        void await_suspend(Routine::Handle h) const {
            h.promise().wait = RoutineWait::Until;
            h.promise().frame = detail::FrameNow();
            h.promise().condition = std::make_unique<std::function<bool()>>(wait->condition);
        }
        void await_resume() const {}
    };
    Awaiter operator co_await() const& { return Awaiter{this}; }
    void operator co_await() const&& = delete;
};

} // namespace Engine
