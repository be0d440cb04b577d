/*
 * Reads the output volume by running command-line sound tools and picking percentages out of their
 * text. A reading asks pactl for the mute state and then the volume, and turns to amixer when
 * pactl is absent or gives no usable answer. The parsers depend only on the text passed to them,
 * so they work without a sound system. Errors of the desktop service go through one method that
 * remembers the last message, and a successful reading clears it so that a returning failure is
 * logged again. The test service returns stored numbers and runs no tool.
 */
#include "engine/platform/media_volume.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/internal/run_command.h"

namespace Engine {
namespace {

using PlatformInternal::CommandResult;
using PlatformInternal::RunCommand;

// Serves both as the reported maximum and as the upper clamp limit, so a reading cannot exceed the
// maximum that callers scale it by.
constexpr int kDesktopMaxVolume = 100;

// Stream types run from the voice call (0) to accessibility (10) on the devices the app knows.
bool IsKnownStream(int streamType) {
    return streamType >= 0 && streamType <= 10;
}

std::string UnknownStream(int streamType) {
    return "[Platform] [MediaVolume] Unknown audio stream " + std::to_string(streamType);
}

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Calls `visit` with each line of `text`, without its line end.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
    // Blank lines in the middle are visited as empty views, but a final line end does not produce
    // an extra empty line.
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// The numbers written right before a '%' in `line`, e.g. 50 for " /  50% /".
template <class Visit>
void ForEachPercent(std::string_view line, Visit visit) {
    // From each '%' the scan walks back over the digits before it. In "32768 /  50% /" it stops at
    // the space before 50, so the raw value 32768 is not reported.
    for (size_t percent = line.find('%'); percent != std::string_view::npos;
         percent = line.find('%', percent + 1)) {
        size_t start = percent;
        while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9')
            --start;
        // More than six digits is no volume any sound system reports; it would only overflow.
        if (start == percent || percent - start > 6)
            continue;
        // At most six digits arrive here, so the value is 999999 or less and std::stoi cannot
        // overflow an int.
        visit(std::stoi(std::string(line.substr(start, percent - start))));
    }
}

// Logs on every call, unlike DesktopMediaVolume::Fail, which suppresses repeats.
PlatformError Logged(std::string message) {
    Log::Error(message);
    return {std::move(message)};
}

// `error` is empty for a program that exited, so the exit code has to explain the failure in that
// case.
std::string Describe(const CommandResult& result) {
    if (result.status == CommandResult::Status::Exited)
        return "exit code " + std::to_string(result.exitCode);
    return result.error;
}

} // namespace

// Only lines that begin with "Volume:" after their indentation count, which leaves out a "Base
// Volume:" line. Channels at 40% and 55% give 55.
std::optional<int> ParsePactlSinkVolume(std::string_view output) {
    std::optional<int> loudest;
    ForEachLine(output, [&](std::string_view line) {
        line = TrimStart(line);
        if (!line.starts_with("Volume:"))
            return;
        ForEachPercent(line, [&](int percent) { loudest = std::max(loudest.value_or(0), percent); });
    });
    return loudest;
}

// Stays empty when no line matches, so the caller can tell unreadable output from a sink that is
// not muted.
std::optional<bool> ParsePactlSinkMute(std::string_view output) {
    std::optional<bool> muted;
    ForEachLine(output, [&](std::string_view line) {
        line = TrimStart(line);
        if (line.starts_with("Mute: yes"))
            muted = true;
        else if (line.starts_with("Mute: no"))
            muted = false;
    });
    return muted;
}

std::optional<int> ParseAmixerVolume(std::string_view output) {
    std::optional<int> loudest;
    ForEachLine(output, [&](std::string_view line) {
        // Channel lines read "Front Left: Playback 65536 [100%] [0.00dB] [on]"; the "Limits:" and
        // "Playback channels:" lines carry no percentage, capture lines no "Playback".
        if (line.find(": Playback ") == std::string_view::npos)
            return;
        // A "Limits: Playback 0 - 65536" line passes the text test above; having no percentage, it
        // leaves this empty and is skipped.
        std::optional<int> channel;
        ForEachPercent(line, [&](int percent) { channel = percent; });
        if (!channel)
            return;
        // The switch belongs to its own channel, so it is applied before the channels are
        // compared: 40% [on] and 70% [off] give 40, not 70.
        if (line.find("[off]") != std::string_view::npos)
            channel = 0;
        loudest = std::max(loudest.value_or(0), *channel);
    });
    return loudest;
}

DesktopMediaVolume::DesktopMediaVolume(std::chrono::milliseconds timeout) : timeout_(timeout) {}

PlatformResult<int> DesktopMediaVolume::GetStreamVolume(int streamType) {
    if (!IsKnownStream(streamType))
        return Fail(UnknownStream(streamType));
    return ReadVolume();
}

PlatformResult<int> DesktopMediaVolume::GetStreamMaxVolume(int streamType) {
    if (!IsKnownStream(streamType))
        return Fail(UnknownStream(streamType));
    return kDesktopMaxVolume;
}

// Tries the tools in order and stops at the first usable answer. `failure` keeps the first problem
// met, and `anyTool` separates a tool that failed from a system that has none. The timeout applies
// to each run, so a reading that needs all three commands can block for about three times that
// long.
PlatformResult<int> DesktopMediaVolume::ReadVolume() {
    std::string failure;
    bool anyTool = false;

    // The mute state is asked first because a muted sink still reports its set percentage, which
    // would read as audible.
    CommandResult mute = RunCommand({"pactl", "get-sink-mute", "@DEFAULT_SINK@"}, timeout_);
    if (mute.status != CommandResult::Status::NotFound) {
        anyTool = true;
        std::optional<bool> muted;
        // Output counts only after a clean exit with code 0; text from a run that was killed or
        // failed is not parsed.
        if (mute.status == CommandResult::Status::Exited && mute.exitCode == 0)
            muted = ParsePactlSinkMute(mute.output);
        if (muted && *muted) {
            lastError_.clear();
            return 0;
        }
        // An unknown mute state skips the volume query, since a percentage alone could not show
        // whether anything is heard.
        if (muted) {
            CommandResult volume = RunCommand({"pactl", "get-sink-volume", "@DEFAULT_SINK@"}, timeout_);
            std::optional<int> percent;
            if (volume.status == CommandResult::Status::Exited && volume.exitCode == 0)
                percent = ParsePactlSinkVolume(volume.output);
            if (percent) {
                lastError_.clear();
                // Sinks can be amplified past full, so 150% comes back as 100.
                return std::clamp(*percent, 0, kDesktopMaxVolume);
            }
            failure = "pactl get-sink-volume: " +
                      (volume.status == CommandResult::Status::Exited && volume.exitCode == 0
                           ? std::string("no volume in its output")
                           : Describe(volume));
        } else {
            failure =
                "pactl get-sink-mute: " + (mute.status == CommandResult::Status::Exited && mute.exitCode == 0
                                               ? std::string("no mute state in its output")
                                               : Describe(mute));
        }
    }

    // Also reached when pactl is installed but failed; a usable amixer answer then hides that
    // failure.
    CommandResult mixer = RunCommand({"amixer", "get", "Master"}, timeout_);
    if (mixer.status != CommandResult::Status::NotFound) {
        anyTool = true;
        std::optional<int> percent;
        if (mixer.status == CommandResult::Status::Exited && mixer.exitCode == 0)
            percent = ParseAmixerVolume(mixer.output);
        if (percent) {
            lastError_.clear();
            return std::clamp(*percent, 0, kDesktopMaxVolume);
        }
        // The pactl problem, when there is one, is the one reported, as pactl is the preferred
        // tool.
        if (failure.empty())
            failure =
                "amixer get Master: " + (mixer.status == CommandResult::Status::Exited && mixer.exitCode == 0
                                             ? std::string("no playback volume in its output")
                                             : Describe(mixer));
    }

    if (!anyTool) {
        // A desktop without these tools plays at whatever volume its sound system has; the app cannot
        // tell, so it does not warn about silence it cannot see.
        lastError_.clear();
        return kDesktopMaxVolume;
    }
    // At least one tool was found and none gave an answer, so `failure` holds text here.
    return Fail("[Platform] [MediaVolume] Cannot read the output volume: " + failure);
}

PlatformError DesktopMediaVolume::Fail(std::string message) {
    // NOTE: the app reads the volume every two seconds; the same failure is logged once, not every time.
    if (message != lastError_)
        Log::Error(message);
    // Stored after the comparison above and copied before the move below; either order reversed
    // would break the repeat check or the returned message.
    lastError_ = message;
    return {std::move(message)};
}

PlatformResult<int> TestMediaVolume::GetStreamVolume(int streamType) {
    if (!IsKnownStream(streamType))
        return Logged(UnknownStream(streamType));
    // The stream check comes first, so an unknown stream gives its own error even while the volume
    // is set to fail.
    if (failing_)
        return Logged("[Platform] [MediaVolume] The test volume is set to fail");
    return volume_;
}

PlatformResult<int> TestMediaVolume::GetStreamMaxVolume(int streamType) {
    if (!IsKnownStream(streamType))
        return Logged(UnknownStream(streamType));
    if (failing_)
        return Logged("[Platform] [MediaVolume] The test volume is set to fail");
    return maxVolume_;
}

} // namespace Engine
