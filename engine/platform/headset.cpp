/*
 * Answers whether sound goes to a headset by asking two sources in turn. IsHeadsetPlugged first
 * walks the ALSA cards and reads their headset jack controls, and asks pactl about the default
 * sink's active port only when no jack senses a plug. Name matching and parsing are plain
 * functions over text, apart from the code that touches hardware or starts programs. A source that
 * cannot be read counts as no headset; only failures of pactl are logged, and lastError_ keeps a
 * repeated one from filling the log.
 */
#include "engine/platform/headset.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/platform/internal/run_command.h"

namespace Engine {
namespace {

using PlatformInternal::CommandResult;
using PlatformInternal::RunCommand;

// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale
// and UTF-8 text stays intact.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Returns a view into the caller's text, so that text must outlive the result. Line ends are
// removed only at the back, where command output has them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The exit code means something only when the program ran to its end, so the status is checked
// first.
bool Succeeded(const CommandResult& result) {
    return result.status == CommandResult::Status::Exited && result.exitCode == 0;
}

// A program that exited has no error text from RunCommand, so its exit code is given instead.
std::string Describe(const CommandResult& result) {
    if (result.status == CommandResult::Status::Exited)
        return "exit code " + std::to_string(result.exitCode);
    return result.error;
}

// Owning wrappers so that every ALSA object is freed on every path.
struct ControlCloser {
    void operator()(snd_ctl_t* control) const { snd_ctl_close(control); }
};
struct ListFreer {
    // The id array inside the list is a separate allocation and has to go before the list that
    // points to it.
    void operator()(snd_ctl_elem_list_t* list) const {
        snd_ctl_elem_list_free_space(list);
        snd_ctl_elem_list_free(list);
    }
};
struct IdFreer {
    void operator()(snd_ctl_elem_id_t* id) const { snd_ctl_elem_id_free(id); }
};
struct ValueFreer {
    void operator()(snd_ctl_elem_value_t* value) const { snd_ctl_elem_value_free(value); }
};

// Appends to readings and returns quietly on failure, so one unreadable card does not cost the
// readings of the others.
void ReadCardJacks(int card, std::vector<JackReading>& readings) {
    std::string device = "hw:" + std::to_string(card);
    snd_ctl_t* rawControl = nullptr;
    // Non-blocking, so a busy device gives an error instead of stalling the caller.
    if (snd_ctl_open(&rawControl, device.c_str(), SND_CTL_NONBLOCK) < 0)
        return;
    std::unique_ptr<snd_ctl_t, ControlCloser> control(rawControl);

    snd_ctl_elem_list_t* rawList = nullptr;
    if (snd_ctl_elem_list_malloc(&rawList) < 0)
        return;
    std::unique_ptr<snd_ctl_elem_list_t, ListFreer> list(rawList);
    // The first call counts the controls, the second fills in their ids.
    if (snd_ctl_elem_list(control.get(), list.get()) < 0)
        return;
    unsigned count = snd_ctl_elem_list_get_count(list.get());
    if (count == 0 || snd_ctl_elem_list_alloc_space(list.get(), count) < 0 ||
        snd_ctl_elem_list(control.get(), list.get()) < 0)
        return;

    snd_ctl_elem_id_t* rawId = nullptr;
    snd_ctl_elem_value_t* rawValue = nullptr;
    if (snd_ctl_elem_id_malloc(&rawId) < 0)
        return;
    std::unique_ptr<snd_ctl_elem_id_t, IdFreer> id(rawId);
    if (snd_ctl_elem_value_malloc(&rawValue) < 0)
        return;
    std::unique_ptr<snd_ctl_elem_value_t, ValueFreer> value(rawValue);

    // The loop goes by the entries filled in, not by the earlier count, since controls can come or
    // go between the two calls.
    unsigned used = snd_ctl_elem_list_get_used(list.get());
    for (unsigned i = 0; i < used; ++i) {
        // Jack controls live on the card interface; mixer controls of the same name do not sense.
        if (snd_ctl_elem_list_get_interface(list.get(), i) != SND_CTL_ELEM_IFACE_CARD)
            continue;
        const char* name = snd_ctl_elem_list_get_name(list.get(), i);
        if (!name || !IsHeadsetJack(name))
            continue;
        snd_ctl_elem_list_get_id(list.get(), i, id.get());
        // The value object must carry the control's id before the read, as the id tells ALSA which
        // control to read.
        snd_ctl_elem_value_set_id(value.get(), id.get());
        if (snd_ctl_elem_read(control.get(), value.get()) < 0)
            continue;
        readings.push_back({name, snd_ctl_elem_value_get_boolean(value.get(), 0) != 0});
    }
}

} // namespace

// The name must end in " jack" after lowering: "Headphone Jack" passes, while "Headphone Playback
// Switch" is a mixer control and does not.
bool IsHeadsetJack(std::string_view controlName) {
    std::string name = Lower(controlName);
    if (!name.ends_with(" jack") || name.find("phantom") != std::string::npos)
        return false;
    return name.find("headphone") != std::string::npos || name.find("headset") != std::string::npos;
}

// Checks the names again, so callers may pass readings of other jacks too; an empty list gives
// false.
bool AnyHeadsetPlugged(std::span<const JackReading> readings) {
    return std::any_of(readings.begin(), readings.end(), [](const JackReading& reading) {
        return reading.plugged && IsHeadsetJack(reading.name);
    });
}

// Goes through the listing line by line and remembers the name of the sink it is in. This relies
// on a sink's "Name: " line coming before its "Active Port: " line.
std::optional<std::string> ParsePactlActivePort(std::string_view listOutput, std::string_view sinkName) {
    std::string_view currentSink;
    bool inSink = false;
    while (!listOutput.empty()) {
        // Without a final newline, end is npos: substr then takes the whole rest, and the listing
        // becomes empty, which ends the loop.
        size_t end = listOutput.find('\n');
        std::string_view line = Trim(listOutput.substr(0, end));
        listOutput = end == std::string_view::npos ? std::string_view() : listOutput.substr(end + 1);

        if (line.starts_with("Sink #")) {
            inSink = true;
            // A new sink starts without a name, so a port can't be credited to the sink before it.
            currentSink = {};
        } else if (inSink && line.starts_with("Name: ")) {
            currentSink = Trim(line.substr(6));
        } else if (inSink && line.starts_with("Active Port: ") && currentSink == sinkName) {
            std::string_view port = Trim(line.substr(13));
            if (port.empty())
                return std::nullopt;
            return std::string(port);
        }
    }
    return std::nullopt;
}

bool IsHeadsetPort(std::string_view portName) {
    std::string name = Lower(portName);
    return name.find("headphone") != std::string::npos || name.find("headset") != std::string::npos;
}

DesktopHeadset::DesktopHeadset(std::chrono::milliseconds timeout) : timeout_(timeout) {}

// The jacks come first because reading them starts no process. The fallback may run pactl twice,
// each run with its own timeout_.
bool DesktopHeadset::IsHeadsetPlugged() {
    if (AnyHeadsetPlugged(ReadHeadsetJacks()))
        return true;
    return DefaultOutputIsHeadset();
}

std::vector<JackReading> DesktopHeadset::ReadHeadsetJacks() {
    std::vector<JackReading> readings;
    int card = -1;
    // Starting from -1 gives the first card; ALSA sets card back to -1 after the last one, which
    // ends the loop.
    while (snd_card_next(&card) == 0 && card >= 0)
        ReadCardJacks(card, readings);
    return readings;
}

bool DesktopHeadset::DefaultOutputIsHeadset() {
    CommandResult sink = RunCommand({"pactl", "get-default-sink"}, timeout_);
    // Without a sound server there is no other reading to take; that is no failure.
    if (sink.status == CommandResult::Status::NotFound)
        return false;
    if (!Succeeded(sink)) {
        Report("pactl get-default-sink: " + Describe(sink));
        return false;
    }
    // The output ends in a newline, which would make the comparison with the listed names fail.
    // The view points into sink.output, so sink must live until the parse.
    std::string_view sinkName = Trim(sink.output);
    // The labels searched for are English; RunCommand forces the C locale, so they are not
    // translated. A listing that reaches 1 MiB counts as a failure.
    CommandResult sinks = RunCommand({"pactl", "list", "sinks"}, timeout_, 1024 * 1024);
    if (!Succeeded(sinks)) {
        Report("pactl list sinks: " + Describe(sinks));
        return false;
    }
    // Both runs worked, so the remembered failure is dropped and the same one is logged again if
    // it returns later.
    lastError_.clear();
    auto port = ParsePactlActivePort(sinks.output, sinkName);
    return port && IsHeadsetPort(*port);
}

void DesktopHeadset::Report(std::string message) {
    // NOTE: the app asks every two seconds; the same failure is logged once, not every time.
    message.insert(0, "[Platform] [Headset] Cannot ask the sound server for its output: ");
    if (message != lastError_)
        Log::Error(message);
    // Stored with its prefix, as it was compared. Only the latest message is kept, so two failures
    // that alternate are each logged every time.
    lastError_ = std::move(message);
}

} // namespace Engine
