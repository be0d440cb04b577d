#pragma once
// A value or an error message: what the platform services return when the device, the file system
// or outside input lets them down.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace Engine {

/// The failure half of a PlatformResult: a message that names the place and the fault.
struct PlatformError {
    std::string message;
};

/// Holds either a T or a PlatformError; check with `ok()` (or `if (result)`) before reading the value.
template <class T>
class PlatformResult {
public:
    PlatformResult(T value) : data_(std::move(value)) {}
    PlatformResult(PlatformError error) : data_(std::move(error)) {}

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
    std::variant<T, PlatformError> data_;
};

/// Success, or a PlatformError, for operations that give nothing back.
class PlatformStatus {
public:
    PlatformStatus() = default;
    PlatformStatus(PlatformError error) : error_(std::move(error.message)), failed_(true) {}

    /// The successful status.
    static PlatformStatus Ok() { return {}; }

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
