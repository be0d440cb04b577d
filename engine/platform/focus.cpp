/*
 * Passes focus changes to listeners through one Shared state. FocusEvents owns that state, while
 * each connection holds only a weak pointer and an id, so a connection may outlive the events.
 * ReportFocus queues every report, and only the outermost call drains the queue, which keeps
 * nested reports in order.
 */
#include "engine/platform/focus.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace Engine {

struct FocusConnection::Shared {
    struct Listener {
        std::uint64_t id;
        std::function<void(bool)> call;
    };
    std::vector<Listener> listeners;
    // Ids start at 1 and are not reused, so the 0 of an empty or moved-from connection matches no
    // listener.
    std::uint64_t nextId = 1;
    bool hasFocus = true;
    bool notifying = false;
    std::deque<bool> queued;

    void Remove(std::uint64_t id) {
        std::erase_if(listeners, [id](const Listener& listener) { return listener.id == id; });
    }
    bool Contains(std::uint64_t id) const {
        return std::any_of(listeners.begin(), listeners.end(),
                           [id](const Listener& listener) { return listener.id == id; });
    }
};

FocusConnection::FocusConnection(FocusConnection&& other) noexcept
    : shared_(std::move(other.shared_)), id_(other.id_) {
    other.id_ = 0;
}

FocusConnection& FocusConnection::operator=(FocusConnection&& other) noexcept {
    if (this != &other) {
        // The listener held so far is removed first; otherwise it would stay registered with no
        // connection left to remove it.
        Disconnect();
        shared_ = std::move(other.shared_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void FocusConnection::Disconnect() {
    // The lock fails once the events are gone, and then there is nothing to remove.
    if (auto shared = shared_.lock())
        shared->Remove(id_);
    shared_.reset();
    id_ = 0;
}

bool FocusConnection::IsConnected() const {
    auto shared = shared_.lock();
    return shared && shared->Contains(id_);
}

FocusEvents::FocusEvents() : shared_(std::make_shared<FocusConnection::Shared>()) {}

FocusEvents::~FocusEvents() = default;

FocusConnection FocusEvents::Connect(std::function<void(bool hasFocus)> listener) {
    std::uint64_t id = shared_->nextId++;
    shared_->listeners.push_back({id, std::move(listener)});
    return FocusConnection(shared_, id);
}

void FocusEvents::ReportFocus(bool hasFocus) {
    // Keeps the state alive should a listener destroy these events while being called.
    std::shared_ptr<FocusConnection::Shared> shared = shared_;
    shared->queued.push_back(hasFocus);
    // A listener that reports true while false is being delivered returns here; the outer loop
    // delivers true after every listener has been offered false.
    if (shared->notifying)
        return;
    shared->notifying = true;
    while (!shared->queued.empty()) {
        bool next = shared->queued.front();
        shared->queued.pop_front();
        // Compared on delivery, not when queued: with focus held, a queued false then true are
        // both passed on, while a second false in a row is dropped.
        if (next == shared->hasFocus)
            continue;
        // Set before the calls, so HasFocus already gives the new value inside a listener.
        shared->hasFocus = next;
        // Nothing mutates the list while it is walked: walk the ids present now, and skip any that a
        // listener removed on the way.
        std::vector<std::uint64_t> ids;
        ids.reserve(shared->listeners.size());
        for (const auto& listener : shared->listeners)
            ids.push_back(listener.id);
        for (std::uint64_t id : ids) {
            auto found = std::find_if(shared->listeners.begin(), shared->listeners.end(),
                                      [id](const auto& listener) { return listener.id == id; });
            if (found == shared->listeners.end())
                continue;
            // A copy, so that a listener that disconnects itself does not destroy the running callable.
            std::function<void(bool)> call = found->call;
            call(next);
        }
    }
    shared->notifying = false;
}

bool FocusEvents::HasFocus() const {
    return shared_->hasFocus;
}

} // namespace Engine
