#pragma once
// Focus changes of the app: the host reports when the app gains or loses the user's attention
// (another window, a system dialog such as a permission request), and listeners hear of it.

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

class FocusEvents;

/// A listener's registration; the listener is removed when this goes away or is disconnected.
class FocusConnection {
public:
    FocusConnection() = default;
    FocusConnection(FocusConnection&& other) noexcept;
    FocusConnection& operator=(FocusConnection&& other) noexcept;
    FocusConnection(const FocusConnection&) = delete;
    FocusConnection& operator=(const FocusConnection&) = delete;
    ~FocusConnection() { Disconnect(); }

    /// Removes the listener; harmless when already removed or when the events are gone.
    void Disconnect();
    /// True while the listener is registered with events that still exist.
    bool IsConnected() const;

private:
    friend class FocusEvents;
    struct Shared;
    FocusConnection(std::weak_ptr<Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    std::weak_ptr<Shared> shared_;
    std::uint64_t id_ = 0;
};

/// The app's focus state and its listeners. The app starts focused; only changes are passed on.
/// Main thread only.
class FocusEvents {
public:
    FocusEvents();
    ~FocusEvents();
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    /// Adds a listener called with true on a gain and false on a loss, in the order listeners were
    /// added. One added while listeners are being called is first called on the next change.
    [[nodiscard]] FocusConnection Connect(std::function<void(bool hasFocus)> listener);

    /// Called by the host when the app gains (true) or loses (false) focus; a report that changes
    /// nothing is dropped. A report made by a listener is passed on after the current one.
    void ReportFocus(bool hasFocus);

    /// Whether the app has focus now.
    bool HasFocus() const;

private:
    std::shared_ptr<FocusConnection::Shared> shared_;
};

} // namespace Engine
