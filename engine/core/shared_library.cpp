/*
 * Each object owns at most one dlopen handle: opening tries the names in order and keeps the first
 * that loads, a move hands the handle on, and destruction closes it. Addresses looked up through a
 * handle must not be used once its owner is destroyed or assigned over.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

namespace Engine {

SharedLibrary::~SharedLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

// The source is left with a null handle, so its destructor closes nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_name(std::move(other.m_name))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    // Without this test, self-assignment would close the handle and then keep it.
    if (this != &other) {
        if (m_handle)
            dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_name = std::move(other.m_name);
    }
    return *this;
}

Result<SharedLibrary> SharedLibrary::Open(std::initializer_list<std::string_view> names)
{
    const std::vector<std::string> sonames(names.begin(), names.end());
    return Open(std::span<const std::string>(sonames));
}

Result<SharedLibrary> SharedLibrary::Open(std::span<const std::string> names)
{
    std::string reasons;
    // RTLD_NOW resolves undefined symbols during the open, so a library with unmet ones fails here
    // and the next name is tried.
    for (const std::string& soname : names) {
        // Local binding: the library's symbols serve only the look-ups made through this handle.
        if (void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            SharedLibrary library;
            library.m_handle = handle;
            library.m_name = soname;
            return library;
        }
        // Reading dlerror also clears it, so each reason is taken before the next attempt.
        const char* why = dlerror();
        if (!reasons.empty())
            reasons += "; ";
        reasons += why ? why : soname + ": cannot be opened";
    }
    if (reasons.empty())
        reasons = "no library name was given";
    return Error{"the library cannot be loaded (" + reasons + ")"};
}

void* SharedLibrary::Find(const char* symbol, std::string* error) const
{
    if (!m_handle || !symbol) {
        if (error)
            *error = "no library is open";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(m_handle, symbol);
    if (!address && error)
        *error = m_name + " has no function " + symbol;
    return address;
}

} // namespace Engine
