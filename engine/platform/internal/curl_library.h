#pragma once
// libcurl, opened at the first download rather than linked: a start that downloads nothing never
// maps it (nor the TLS and name-resolution libraries it stands on). Only libcurl's header types
// are used; every call goes through the functions bound here.

#include <curl/curl.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "engine/core/shared_library.h"

namespace Engine::PlatformInternal {

struct CurlLibrary {
    SharedLibrary library;

    // Named as libcurl names them, without the "curl_" prefix.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_free) free_string = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;

    /// Opens the first of `sonames` that loads, binds every function above and initialises the
    /// library; the error says what is missing.
    static Result<std::shared_ptr<const CurlLibrary>> Open(std::initializer_list<std::string_view> sonames);

    /// The process's libcurl (libcurl.so.4, the soname of every libcurl since 7.16), opened by the
    /// first caller and kept until exit; the error of that first opening is kept as well.
    static Result<std::shared_ptr<const CurlLibrary>> Shared();
};

} // namespace Engine::PlatformInternal
