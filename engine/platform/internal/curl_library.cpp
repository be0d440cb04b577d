/*
 * Loads libcurl at run time and hands out a table of its functions. Open loads the library, binds
 * the functions and then initialises libcurl, giving an error at the first step that fails. Shared
 * runs Open once for the process and gives each caller the same outcome, whether a table or an
 * error.
 */
#include "engine/platform/internal/curl_library.h"

#include <mutex>

namespace Engine::PlatformInternal {

// A library that loads but lacks a function ends in an error; the remaining sonames are not tried
// after that.
Result<std::shared_ptr<const CurlLibrary>> CurlLibrary::Open(std::initializer_list<std::string_view> sonames) {
    Result<SharedLibrary> opened = SharedLibrary::Open(sonames);
    if (!opened)
        return Error{"the download library (libcurl) is not installed: " + opened.error()};
    // Filled in while still mutable and handed out as const, so users sharing the table cannot
    // change it.
    auto curl = std::make_shared<CurlLibrary>();
    curl->library = std::move(opened).value();
    std::string missing;
    const SharedLibrary& lib = curl->library;
    // The chain stops at the first function that cannot be bound, so a table with gaps never
    // leaves this method.
    const bool bound = lib.Bind(curl->global_init, "curl_global_init", &missing) &&
                       lib.Bind(curl->url, "curl_url", &missing) &&
                       lib.Bind(curl->url_cleanup, "curl_url_cleanup", &missing) &&
                       lib.Bind(curl->url_set, "curl_url_set", &missing) &&
                       lib.Bind(curl->url_get, "curl_url_get", &missing) &&
                       lib.Bind(curl->free_string, "curl_free", &missing) &&
                       lib.Bind(curl->easy_init, "curl_easy_init", &missing) &&
                       lib.Bind(curl->easy_setopt, "curl_easy_setopt", &missing) &&
                       lib.Bind(curl->easy_getinfo, "curl_easy_getinfo", &missing) &&
                       lib.Bind(curl->easy_cleanup, "curl_easy_cleanup", &missing) &&
                       lib.Bind(curl->easy_strerror, "curl_easy_strerror", &missing) &&
                       lib.Bind(curl->multi_init, "curl_multi_init", &missing) &&
                       lib.Bind(curl->multi_add_handle, "curl_multi_add_handle", &missing) &&
                       lib.Bind(curl->multi_remove_handle, "curl_multi_remove_handle", &missing) &&
                       lib.Bind(curl->multi_perform, "curl_multi_perform", &missing) &&
                       lib.Bind(curl->multi_info_read, "curl_multi_info_read", &missing) &&
                       lib.Bind(curl->multi_poll, "curl_multi_poll", &missing) &&
                       lib.Bind(curl->multi_wakeup, "curl_multi_wakeup", &missing) &&
                       lib.Bind(curl->multi_cleanup, "curl_multi_cleanup", &missing);
    if (!bound)
        return Error{"the download library (libcurl) is too old: " + missing};
    // Once per process before any other call, and from one thread: the first download's, on the
    // main thread. libcurl counts the calls, so a second library object does no harm.
    if (curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Error{"the download library (libcurl) cannot be initialised"};
    return std::shared_ptr<const CurlLibrary>(std::move(curl));
}

Result<std::shared_ptr<const CurlLibrary>> CurlLibrary::Shared() {
    // Never closed: worker threads and libcurl's own state may outlive any owner but the process.
    static std::once_flag once;
    // A plain pointer has no destructor to run at exit, so threads still running then keep a valid
    // table.
    static Result<std::shared_ptr<const CurlLibrary>>* shared = nullptr;
    // Callers arriving during the first opening wait here until it is done, so none sees a null
    // pointer. A failure is not retried, even if libcurl is installed while the process runs.
    std::call_once(once, [] {
        shared = new Result<std::shared_ptr<const CurlLibrary>>(Open({"libcurl.so.4", "libcurl-gnutls.so.4"}));
    });
    // Returns a copy of the result; on success the copies share one table.
    return *shared;
}

} // namespace Engine::PlatformInternal
