/*
 * Prints messages to stderr and keeps them in one process-wide capture. Each level's method
 * forwards to Write, which builds the entry, echoes it if echo is on, and stores it either way.
 * The query methods read that same capture, so they see only what has not been cleared or dropped.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace Engine {

namespace {

struct LogState {
    std::vector<LogEntry> captured;
    bool echo = true;
};

// A long session must not keep every message it ever logged; the oldest half goes when full.
constexpr size_t kCaptureLimit = 10000;

// Built on first use, so logging also works during the static initialization of other files.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

} // namespace

// Defined by the scene graph; names the object a message is about.
std::string ContextName(const SceneObject* context);

void Log::Write(LogLevel level, std::string_view message, const SceneObject* context) {
    // The context is stored as text, so the entry does not depend on the object's lifetime.
    LogEntry entry{level, std::string(message), ContextName(context)};
    if (State().echo) {
        if (entry.context.empty())
            std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.message.c_str());
        else
            std::fprintf(stderr, "[%s] %s (%s)\n", LevelName(level), entry.message.c_str(),
                         entry.context.c_str());
    }
    auto& captured = State().captured;
    // At 10000 entries the oldest 5000 go in one erase, leaving 5001 after the push; the costly
    // shift thus happens once per 5000 messages.
    if (captured.size() >= kCaptureLimit)
        captured.erase(captured.begin(), captured.begin() + kCaptureLimit / 2);
    captured.push_back(std::move(entry));
}

void Log::Info(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Error, message, context);
}
void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}
// Refers to the live vector: a later Write may move or erase the entries a caller is looking at.
const std::vector<LogEntry>& Log::Captured() {
    return State().captured;
}
void Log::ClearCapture() {
    State().captured.clear();
}

int Log::CountContaining(LogLevel level, std::string_view fragment) {
    int n = 0;
    // The match is case-sensitive, and an empty fragment matches every entry of the level.
    for (const auto& e : State().captured)
        if (e.level == level && e.message.find(fragment) != std::string::npos)
            ++n;
    return n;
}

} // namespace Engine
