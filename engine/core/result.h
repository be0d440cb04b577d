#pragma once
// A value or an error message: what loaders, codecs and platform services return when bad data,
// the device or the file system lets them down. The caller logs the message and goes on.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace Engine {

/// The failure half of a Result: a message that names the place and the fault.
struct Error {
    std::string message;
};

/// Holds either a T or an Error; check with `ok()` (or `if (result)`) before reading the value.
template <class T>
class Result {
public:
    /// A result holding `value`.
    Result(T value) : data_(std::move(value)) {}
    /// A failed result holding `error`.
    Result(Error error) : data_(std::move(error)) {}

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
    std::variant<T, Error> data_;
};

/// Success, or an Error, for operations that give nothing back.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error.message)), failed_(true) {}

    /// The successful status.
    static Status Ok() { return {}; }

    /// True when the operation succeeded.
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    /// The error message; empty on success.
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

} // namespace Engine
