#pragma once
// The platform log: information, warning and error messages, written to stderr and kept in a
// capture that tests read. Never log a secret.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context; // name of the context object, empty when none was given
};

class Log {
public:
    /// Logs at information level; `context` names the object the message is about.
    static void Info(std::string_view message, const SceneObject* context = nullptr);
    /// Logs at warning level.
    static void Warning(std::string_view message, const SceneObject* context = nullptr);
    /// Logs at error level.
    static void Error(std::string_view message, const SceneObject* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const SceneObject* context = nullptr);

    /// Whether messages are echoed to stderr (on by default; tests may silence it).
    static void SetEchoToStderr(bool echo);

    /// The messages logged since the last ClearCapture, oldest first (the newest few thousand).
    static const std::vector<LogEntry>& Captured();
    static void ClearCapture();
    /// Number of captured entries of `level` whose message contains `fragment`.
    static int CountContaining(LogLevel level, std::string_view fragment);
};

} // namespace Engine
