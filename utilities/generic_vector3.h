#pragma once
// GenericVector3<T>: three values of one type that scene data can hold as `x`, `y` and `z`.
// BoolVector3, IntVector3 and StringVector3 ("Orvale.Utilities.BoolVector3", …) fix the type.

#include <cstdint>
#include <string>
#include <utility>

namespace Orvale::Utilities {

template <class T>
class GenericVector3 {
public:
    /// All three the type's default (false, 0 or empty).
    GenericVector3() = default;
    GenericVector3(T x_, T y_, T z_) : x(std::move(x_)), y(std::move(y_)), z(std::move(z_)) {}

    const T& X() const { return x; }
    void SetX(T value) { x = std::move(value); }
    const T& Y() const { return y; }
    void SetY(T value) { y = std::move(value); }
    const T& Z() const { return z; }
    void SetZ(T value) { z = std::move(value); }

    friend bool operator==(const GenericVector3&, const GenericVector3&) = default;

    T x{};
    T y{};
    T z{};
};

class BoolVector3 : public GenericVector3<bool> {
public:
    using GenericVector3<bool>::GenericVector3;
};

class IntVector3 : public GenericVector3<int32_t> {
public:
    using GenericVector3<int32_t>::GenericVector3;
};

class StringVector3 : public GenericVector3<std::string> {
public:
    using GenericVector3<std::string>::GenericVector3;
};

} // namespace Orvale::Utilities
