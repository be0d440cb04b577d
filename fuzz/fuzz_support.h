#pragma once
// What the fuzz targets share: a quiet log, and a check that aborts (libFuzzer reports an abort as
// a crash and keeps the input).

#include "engine/core/log.h"

#include <cstdlib>

namespace FuzzSupport {

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

inline void QuietLog() {
    Engine::Log::SetEchoToStderr(false);
}

/// The log keeps the newest messages; a long run clears it now and then.
inline void ForgetLog() {
    Engine::Log::ClearCapture();
}

} // namespace FuzzSupport
