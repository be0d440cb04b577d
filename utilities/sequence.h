#pragma once
// Sequence<T>: a lazy sequence of T computed while it is walked (a C++20 coroutine that yields its
// elements one by one). A sequence is walked once; it owns what its coroutine took by value.
//
//   Sequence<int> Count(int n) { for (int i = 0; i < n; ++i) co_yield i; }
//   for (int i : Count(3)) ...

#include <coroutine>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Orvale::Utilities::Collections {

template <class T>
class Sequence {
public:
    struct promise_type {
        std::optional<T> current;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T value) {
            current = std::move(value);
            return {};
        }
        void return_void() {}
        // Nothing in a sequence throws; a failure there is a programming error.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        explicit iterator(Handle h) : m_handle(h) {}
        const T& operator*() const { return *m_handle.promise().current; }
        const T* operator->() const { return &*m_handle.promise().current; }
        iterator& operator++() {
            m_handle.resume();
            if (m_handle.done())
                m_handle = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_handle == b.m_handle; }

    private:
        Handle m_handle = nullptr;
    };

    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (m_handle)
            m_handle.destroy();
    }

    /// Starts the walk: computes the first element.
    iterator begin() {
        if (!m_handle)
            return {};
        m_handle.resume();
        return m_handle.done() ? iterator{} : iterator{m_handle};
    }
    iterator end() { return {}; }

    /// Walks the rest of the sequence into a vector.
    std::vector<T> ToVector() {
        std::vector<T> out;
        for (const T& v : *this)
            out.push_back(v);
        return out;
    }

private:
    explicit Sequence(Handle h) : m_handle(h) {}
    Handle m_handle = nullptr;
};

} // namespace Orvale::Utilities::Collections
