#pragma once
// A system library opened when it is first needed rather than at start-up: the program does not
// link it, so the dynamic loader neither maps nor relocates it for a run that never uses it.
// Functions are looked up by name; a library or function that is missing is an error the caller
// reports with its own tag (nothing is logged here), and the caller's feature then stays off.

#include "engine/core/result.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    /// Opens the first of `names` (sonames such as "libexample.so.1") that loads; the error lists
    /// what the loader said of each.
    static Result<SharedLibrary> Open(std::initializer_list<std::string_view> names);
    static Result<SharedLibrary> Open(std::span<const std::string> names);

    bool IsOpen() const { return m_handle != nullptr; }
    /// The soname that was opened.
    const std::string& name() const { return m_name; }

    /// The address of the function `symbol`, or null when the library lacks it (`error`, when
    /// given, says so).
    void* Find(const char* symbol, std::string* error = nullptr) const;

    /// Looks up `symbol` and stores it in `function`; false (and `function` null) when missing.
    template <typename F>
    bool Bind(F*& function, const char* symbol, std::string* error = nullptr) const
    {
        function = reinterpret_cast<F*>(Find(symbol, error));
        return function != nullptr;
    }

    /// Binds `function` as Bind does; a function the library lacks is added to `missing`, the
    /// comma-separated list of what a caller reports after binding them all.
    template <typename F>
    void Bind(F*& function, const char* symbol, std::string& missing) const
    {
        if (!Bind(function, symbol))
            missing += (missing.empty() ? "" : ", ") + std::string(symbol);
    }

private:
    void* m_handle = nullptr;
    std::string m_name;
};

} // namespace Engine
