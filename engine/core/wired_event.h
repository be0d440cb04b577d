#pragma once
// WiredEvent<> / WiredEvent<T>: an event whose persistent listeners are wired in scene data
// (a target component or object, an operation name, an optional constant argument) and that
// also takes listeners added at run time. Persistent listeners are called first, then the
// run-time ones, each in the order added. Removing all listeners removes only run-time ones.

#include "engine/core/field_traits.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct OperationInfo;

/// A listener wired in scene data, resolved when the scene loads.
struct PersistentListener {
    Ref<Object> target;                      // a component or a scene object
    std::string operation;                   // its public operation's name
    std::optional<Value> argument;           // a constant argument, when wired with one
    const OperationInfo* resolved = nullptr; // null for scene-object operations

    /// Calls the listener; `eventArgument` is used when no constant is wired.
    void Call(const Value& eventArgument) const;
};

/// Reads and checks a list of persistent listeners from scene data.
FieldResult ReadPersistentListeners(std::vector<PersistentListener>& out, const DataNode& node,
                                    FieldReadContext& ctx, const std::string& path);

using ListenerId = uint64_t;

namespace detail {
template <class... Args>
struct ListenerList {
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> entries;
    ListenerId nextId = 1;
    int invoking = 0;
    bool dirty = false;

    void Remove(ListenerId id) {
        for (auto& e : entries)
            if (e.id == id) {
                e.fn = nullptr;
                dirty = true;
            }
        Compact();
    }
    void Compact() {
        if (invoking > 0 || !dirty)
            return;
        std::erase_if(entries, [](const Entry& e) { return !e.fn; });
        dirty = false;
    }
};
} // namespace detail

/// Disconnects its run-time listener when it goes away.
class ScopedConnection {
public:
    ScopedConnection() = default;
    explicit ScopedConnection(std::function<void()> disconnect) : m_disconnect(std::move(disconnect)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : m_disconnect(std::move(o.m_disconnect)) {
        o.m_disconnect = nullptr;
    }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        Disconnect();
        m_disconnect = std::move(o.m_disconnect);
        o.m_disconnect = nullptr;
        return *this;
    }
    ~ScopedConnection() { Disconnect(); }
    void Disconnect() {
        if (m_disconnect)
            m_disconnect();
        m_disconnect = nullptr;
    }

private:
    std::function<void()> m_disconnect;
};

template <class... Args>
class WiredEvent {
    static_assert(sizeof...(Args) <= 1, "a wired event carries no argument or one");

public:
    using Listener = std::function<void(Args...)>;

    WiredEvent() = default;
    /// A copy (cloning) keeps the persistent listeners only.
    WiredEvent(const WiredEvent& other) : persistent(other.persistent) {}
    WiredEvent& operator=(const WiredEvent& other) {
        persistent = other.persistent;
        return *this;
    }

    std::vector<PersistentListener> persistent;

    /// Adds a run-time listener; a listener added during a notification runs from the next one.
    ListenerId AddListener(Listener fn) {
        ListenerId id = m_list->nextId++;
        m_list->entries.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) { m_list->Remove(id); }
    /// Adds a run-time listener that is removed when the returned connection goes away.
    [[nodiscard]] ScopedConnection Connect(Listener fn) {
        ListenerId id = AddListener(std::move(fn));
        std::weak_ptr<detail::ListenerList<Args...>> weak = m_list;
        return ScopedConnection([weak, id] {
            if (auto list = weak.lock())
                list->Remove(id);
        });
    }
    /// Removes every run-time listener; the persistent ones stay.
    void RemoveAllListeners() {
        for (auto& e : m_list->entries)
            e.fn = nullptr;
        m_list->dirty = true;
        m_list->Compact();
    }
    int GetPersistentEventCount() const { return static_cast<int>(persistent.size()); }
    int GetRuntimeListenerCount() const {
        int n = 0;
        for (auto& e : m_list->entries)
            n += e.fn ? 1 : 0;
        return n;
    }

    /// Calls every listener: persistent first, then run-time.
    void Invoke(Args... args) {
        Value v;
        if constexpr (sizeof...(Args) == 1)
            v = (ToValue(args), ...);
        if (!persistent.empty()) {
            // A listener may rewire this event while it runs.
            const auto listeners = persistent;
            for (const auto& p : listeners)
                p.Call(v);
        }
        auto list = m_list; // keeps the list alive if a listener destroys the owner
        list->invoking++;
        size_t count = list->entries.size();
        for (size_t i = 0; i < count; ++i)
            if (list->entries[i].fn) {
                auto fn = list->entries[i].fn; // the entry may be removed while it runs
                fn(args...);
            }
        list->invoking--;
        list->Compact();
    }

private:
    std::shared_ptr<detail::ListenerList<Args...>> m_list = std::make_shared<detail::ListenerList<Args...>>();
};

template <class... Args>
struct FieldTraits<WiredEvent<Args...>> {
    static FieldResult Read(WiredEvent<Args...>& out, const DataNode& node, FieldReadContext& ctx,
                            const std::string& path) {
        return ReadPersistentListeners(out.persistent, node, ctx, path);
    }
};

} // namespace Engine
