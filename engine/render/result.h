#pragma once
// A value or an error message: what loaders and codecs of the render module return for bad data.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace Engine {

/// The failure half of a RenderResult: a message that names the place and the fault.
struct RenderError {
    std::string message;
};

/// Holds either a T or a RenderError; check with `ok()` (or `if (result)`) before reading the value.
template <class T>
class RenderResult {
public:
    /// A result holding `value`.
    RenderResult(T value) : data_(std::move(value)) {}
    /// A failed result holding `error`.
    RenderResult(RenderError error) : data_(std::move(error)) {}

    /// True when a value is held.
    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    /// The value; only valid when ok().
    T& value() & {
        assert(ok());
        return std::get<0>(data_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(data_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(data_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    /// The error message; empty when a value is held.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(data_).message;
    }

private:
    std::variant<T, RenderError> data_;
};

} // namespace Engine
