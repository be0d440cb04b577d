#pragma once
// Event<Args...>: a run-time notification with any number of subscribers, and `Events`: static
// operations that raise a notification only when it has subscribers (and, in one family, only
// when a condition holds). A subscriber added while the event is raised is called from the next time.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Orvale::Utilities {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Event() = default;
    /// Subscribers belong to the run time: a copy (a clone) starts without any.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    /// Adds a subscriber; returns the id that removes it.
    Id Add(Handler handler) {
        const Id id = m_nextId++;
        m_handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Remove(Id id) { std::erase_if(m_handlers, [id](const Entry& e) { return e.id == id; }); }
    bool HasSubscribers() const { return !m_handlers.empty(); }
    int SubscriberCount() const { return static_cast<int>(m_handlers.size()); }

    /// Calls every subscriber present when the call began, in the order they were added.
    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = m_handlers;
        for (const Entry& e : snapshot)
            if (e.handler)
                e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    std::vector<Entry> m_handlers;
    Id m_nextId = 1;
};

class Events {
public:
    /// Raises `action` with `args` when it has at least one subscriber; otherwise does nothing.
    template <class... Params, class... Args>
    static void Notify(const Event<Params...>& action, Args&&... args) {
        static_assert(sizeof...(Args) <= 4, "a notification carries at most four arguments");
        if (action.HasSubscribers())
            action.Invoke(std::forward<Args>(args)...);
    }
    /// The same for a plain callable: called when it is set.
    template <class... Params, class... Args>
    static void Notify(const std::function<void(Params...)>& action, Args&&... args) {
        static_assert(sizeof...(Args) <= 4, "a notification carries at most four arguments");
        if (action)
            action(std::forward<Args>(args)...);
    }

    /// Raises `action` without arguments when `needed` and it has subscribers.
    template <class A>
    static void NotifyIfNeeded(bool needed, const A& action) {
        if (needed)
            Notify(action);
    }
    /// Raises `action` with one to three arguments when `needed` and it has subscribers.
    template <class A, class... Args>
    static void Notify(bool needed, const A& action, Args&&... args) {
        static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 3, "one to three arguments");
        if (needed)
            Notify(action, std::forward<Args>(args)...);
    }
};

} // namespace Orvale::Utilities
