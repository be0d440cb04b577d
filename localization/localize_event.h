#pragma once
// LocalizeEvent: the table's change notification, a list of callables with no arguments that are
// called in subscription order.

#include "engine/core/wired_event.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Orvale::Utilities {

class LocalizeEvent {
public:
    using Notification = std::function<void()>;

    /// Subscribes `fn`; one added while the event is being called runs from the next call on.
    Engine::ListenerId Add(Notification fn);
    /// Unsubscribes; a subscriber removed while the event is being called is not called after that.
    void Remove(Engine::ListenerId id);
    /// Subscribes `fn` until the returned connection goes away.
    [[nodiscard]] Engine::ScopedConnection Connect(Notification fn);
    /// Unsubscribes everyone.
    void RemoveAll();

    /// Whether anyone is subscribed (subscribers taken out by CallTakenOut do not count meanwhile).
    bool HasSubscribers() const;
    /// Number of subscribers, as HasSubscribers counts them.
    std::size_t Count() const;
    /// Calls the subscribers in subscription order.
    void Invoke();
    /// Takes the subscribers out, calls them and puts them back in front of any subscribed meanwhile.
    /// While they are out the event looks empty, so a nested Invoke does not reach them again.
    void CallTakenOut();

private:
    struct Entry {
        Engine::ListenerId id;
        Notification fn; // empty once removed
        int takenOut = 0;
    };
    struct List {
        std::vector<Entry> entries;
        Engine::ListenerId nextId = 1;
        int calling = 0;
        int takeDepth = 0;
        void Compact();
    };
    void CallWhere(int takenOut);
    std::shared_ptr<List> m_list = std::make_shared<List>();
};

} // namespace Orvale::Utilities
