/*
 * Reads a text script, one command per line, and plays it against a runtime by feeding input and
 * setting the test platform. ParseScript checks the whole text first, arguments and finger order
 * included, and gathers the faults of all lines, so a script with a fault never starts. Runner
 * then takes the commands in order; simulated time moves only through the target's runFrame, one
 * step per call. A command ends as done, as over (quit or out of frames, which counts as success)
 * or as failed, which logs its line and stops the run.
 */
#include "engine/host/script.h"

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/checked_cast.h"
#include "engine/platform/platform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace Engine {

namespace {

using Kind = ScriptCommand::Kind;

// How far the twist's second finger is from the first, and how long a twist takes.
constexpr float kTwistRadius = 100.0f;
constexpr double kTwistSeconds = 0.5;
// The angle between the fingers is read frame to frame, so a step must stay well below a half turn.
constexpr float kTwistMaxStep = 90.0f;
// The longest wait or drag a script may ask for, and the largest twist: far beyond any test, and
// small enough that the frames they take always fit a frame count.
constexpr float kMaxSeconds = 24 * 60 * 60;
constexpr float kMaxTwistDegrees = 3600;

// Ties a command's word to its kind. A new command needs a row in the table below, a case in
// ReadArguments and one in Execute, and one in CheckFingers if it uses a finger.
struct CommandEntry {
    std::string_view name;
    Kind kind;
};

constexpr CommandEntry kCommands[] = {
    {"wait", Kind::Wait},
    {"frames", Kind::Frames},
    {"press", Kind::Press},
    {"move", Kind::Move},
    {"release", Kind::Release},
    {"drag", Kind::Drag},
    {"twist", Kind::Twist},
    {"key", Kind::Key},
    {"back", Kind::Back},
    {"screenshot", Kind::Screenshot},
    {"expect-log", Kind::ExpectLog},
    {"quit", Kind::Quit},
    {"headset", Kind::Headset},
    {"volume", Kind::Volume},
    {"permission", Kind::Permission},
    {"focus", Kind::Focus},
    {"language", Kind::Language},
    {"resolution", Kind::Resolution},
    {"safe-area", Kind::SafeArea},
    {"orientation", Kind::Orientation},
    {"mobile", Kind::Mobile},
};

// The carriage return is cut only at the end, so scripts saved with CRLF line ends parse like the
// others. The result is a view into the caller's text, as with StripComment and Split, so that
// text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Cuts a trailing comment: a '#' at the start or after a blank.
std::string_view StripComment(std::string_view s) {
    // A '#' inside a word stays: "shot#1.png # first" becomes "shot#1.png ", so file names may
    // contain one. The caller trims the blank left at the end.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t'))
            return s.substr(0, i);
    return s;
}

// A run of blanks counts as one separator, so no word is ever empty and blank input gives an empty
// list. There is no quoting: a file name with a space becomes two words and fails the argument
// count.
std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Goes through a std::string because strtof needs a terminating zero, which a view does not
// promise. The whole word must be read, so "1.5s" fails, and isfinite refuses "nan", "inf" and
// numbers too large for a float; the range checks in ReadArguments rely on that.
std::optional<float> ParseNumber(std::string_view word) {
    std::string s(word);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Refuses fractions, a plus sign and values beyond int. Negative numbers pass, so callers test the
// sign.
std::optional<int> ParseWhole(std::string_view word) {
    int v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size())
        return std::nullopt;
    return v;
}

// Reads one line's arguments into `cmd`; returns the fault, or empty.
std::string ReadArguments(ScriptCommand& cmd, std::string_view name,
                          const std::vector<std::string_view>& args) {
    // Must pass before args is indexed, because numbers and the cases below read args without a
    // bounds check of their own. The || chains keep that order: numbers runs only once count has
    // returned no fault.
    auto count = [&](size_t lo, size_t hi, const char* usage) -> std::string {
        if (args.size() < lo || args.size() > hi)
            return std::string(name) + " takes " + usage;
        return {};
    };
    // Appends in script order, and Execute relies on the positions, such as the seconds of a drag
    // at index 4.
    auto numbers = [&](size_t n) -> std::string {
        for (size_t i = 0; i < n; ++i) {
            auto v = ParseNumber(args[i]);
            if (!v)
                return "\"" + std::string(args[i]) + "\" is not a number";
            cmd.numbers.push_back(*v);
        }
        return {};
    };
    // The id is optional and defaults to 0, so "press 10 20" and "press 10 20 0" mean the same. It
    // is kept in cmd.count, which CheckFingers and Execute read as the finger.
    auto finger = [&](size_t index) -> std::string {
        cmd.count = 0;
        if (args.size() <= index)
            return {};
        auto v = ParseWhole(args[index]);
        if (!v || *v < 0)
            return "the finger id \"" + std::string(args[index]) + "\" is not a whole number from 0";
        cmd.count = *v;
        return {};
    };
    // The flag is true for the first word: on for headset and mobile, gained for focus.
    auto choice = [&](std::string_view yes, std::string_view no) -> std::string {
        if (auto e = count(1, 1, (std::string(yes) + " or " + std::string(no)).c_str()); !e.empty())
            return e;
        if (args[0] != yes && args[0] != no)
            return std::string(name) + " takes " + std::string(yes) + " or " + std::string(no) + ", not \"" +
                   std::string(args[0]) + "\"";
        cmd.flag = args[0] == yes;
        return {};
    };
    std::string e;
    switch (cmd.kind) {
    case Kind::Wait:
        if (!(e = count(1, 1, "SECONDS")).empty() || !(e = numbers(1)).empty())
            return e;
        return cmd.numbers[0] < 0 || cmd.numbers[0] > kMaxSeconds
                   ? "wait takes seconds from 0 to 86400 (a day)"
                   : "";
    case Kind::Frames:
    case Kind::Volume: {
        if (!(e = count(1, 1, "N")).empty())
            return e;
        auto v = ParseWhole(args[0]);
        if (!v || *v < 0)
            return std::string(name) + " takes a whole number from 0, not \"" + std::string(args[0]) + "\"";
        cmd.count = *v;
        return {};
    }
    case Kind::Press:
    case Kind::Move:
    case Kind::Release:
        if (!(e = count(2, 3, "X Y [ID]")).empty() || !(e = numbers(2)).empty())
            return e;
        return finger(2);
    case Kind::Drag:
        if (!(e = count(5, 6, "X1 Y1 X2 Y2 SECONDS [ID]")).empty() || !(e = numbers(5)).empty())
            return e;
        if (cmd.numbers[4] < 0 || cmd.numbers[4] > kMaxSeconds)
            return "drag takes seconds from 0 to 86400 (a day)";
        return finger(5);
    case Kind::Twist:
        if (!(e = count(1, 1, "DEGREES")).empty() || !(e = numbers(1)).empty())
            return e;
        return std::fabs(cmd.numbers[0]) > kMaxTwistDegrees
                   ? "twist takes degrees from -3600 to 3600 (ten turns)"
                   : "";
    case Kind::Key: {
        if (!(e = count(1, 1, "a key name")).empty())
            return e;
        auto key = KeyFromName(args[0]);
        if (!key)
            return "unknown key \"" + std::string(args[0]) + "\"";
        cmd.key = *key;
        return {};
    }
    case Kind::Back:
    case Kind::Quit:
        return count(0, 0, "no arguments");
    case Kind::Screenshot:
        if (!(e = count(1, 1, "FILE")).empty())
            return e;
        cmd.text = std::string(args[0]);
        return {};
    case Kind::ExpectLog:
        return {}; // the text was taken from the raw line
    case Kind::Headset:
        return choice("on", "off");
    case Kind::Focus:
        return choice("gained", "lost");
    case Kind::Permission:
        if (!(e = count(1, 1, "grant, refuse or ask")).empty())
            return e;
        if (args[0] == "grant")
            cmd.answer = PermissionAnswer::Grant;
        else if (args[0] == "refuse")
            cmd.answer = PermissionAnswer::Refuse;
        else if (args[0] == "ask")
            cmd.answer = PermissionAnswer::Ask;
        else
            return "permission takes grant, refuse or ask, not \"" + std::string(args[0]) + "\"";
        return {};
    case Kind::Language: {
        if (!(e = count(1, 1, "a language name")).empty())
            return e;
        auto language = ParseSystemLanguage(args[0]);
        if (!language)
            return "unknown language \"" + std::string(args[0]) + "\"";
        cmd.language = *language;
        return {};
    }
    case Kind::Resolution:
        if (!(e = count(2, 2, "W H")).empty())
            return e;
        for (auto word : args) {
            auto v = ParseWhole(word);
            if (!v || *v <= 0)
                return "resolution takes whole numbers of pixels above 0, not \"" + std::string(word) + "\"";
            cmd.numbers.push_back(static_cast<float>(*v));
        }
        return {};
    case Kind::SafeArea:
        if (!(e = count(4, 4, "X Y W H")).empty() || !(e = numbers(4)).empty())
            return e;
        return cmd.numbers[2] < 0 || cmd.numbers[3] < 0 ? "safe-area takes a width and height from 0" : "";
    case Kind::Mobile:
        return choice("on", "off");
    case Kind::Orientation: {
        if (!(e = count(1, 1, "portrait, portrait-upside-down, landscape-left or landscape-right")).empty())
            return e;
        const std::pair<std::string_view, ScreenOrientation> names[] = {
            {"portrait", ScreenOrientation::Portrait},
            {"portrait-upside-down", ScreenOrientation::PortraitUpsideDown},
            {"landscape-left", ScreenOrientation::LandscapeLeft},
            {"landscape-right", ScreenOrientation::LandscapeRight}};
        for (const auto& [word, value] : names)
            if (args[0] == word) {
                cmd.count = static_cast<int>(value);
                return {};
            }
        return "unknown orientation \"" + std::string(args[0]) + "\"";
    }
    }
    return {};
}

// Checks the fingers the way the script will move them: a finger goes down once before it moves
// or lifts, and a twist needs one held.
std::string CheckFingers(const ScriptCommand& cmd, std::set<int>& held) {
    // The count is a finger id only for press, move, release and drag. Twist picks its own finger
    // when it runs, so its case tests just whether one is held.
    const int id = cmd.count;
    switch (cmd.kind) {
    case Kind::Press:
        if (!held.insert(id).second)
            return "finger " + std::to_string(id) + " is already down";
        return {};
    case Kind::Move:
    case Kind::Release:
        if (!held.count(id))
            return "finger " + std::to_string(id) + " is not down (press it first)";
        if (cmd.kind == Kind::Release)
            held.erase(id);
        return {};
    case Kind::Drag:
        // A drag presses and lifts its own finger, so the set stays as it was and the next line
        // can use the same id.
        if (held.count(id))
            return "finger " + std::to_string(id) + " is already down; a drag presses it itself";
        return {};
    case Kind::Twist:
        if (held.empty())
            return "twist turns a second finger around a held one; press a finger first";
        return {};
    default:
        return {};
    }
}

// The frames `seconds` take at `step`, or nothing when that is more than a run can count.
std::optional<int> FramesFor(double seconds, double step) {
    // Rounds to the nearest frame: 0.5 seconds at a step of 1/60 is 30 frames, and 0 seconds is
    // none. A long wait with a tiny step can pass the range of int, and the wait and drag commands
    // then fail.
    return CheckedRound<int>(seconds / step);
}

// The running state of a script: where its fingers are, and the target.
class Runner {
public:
    Runner(const Script& script, ScriptTarget& target) : m_script(script), m_target(target) {}

    bool Run() {
        for (const ScriptCommand& cmd : m_script.commands) {
            m_cmd = &cmd;
            // A quit asked for by the app ends the script between commands as a success, so an
            // expect-log further down is no longer checked.
            if (Runtime* rt = Runtime::CurrentOrNull(); rt && rt->quitRequested())
                return true;
            switch (Execute(cmd)) {
            case Outcome::Next:
                break;
            case Outcome::Over:
                return true;
            case Outcome::Failed:
                return false;
            }
        }
        return true;
    }

private:
    // Over means stop without a fault: the target refused a frame, or the script said quit. Code
    // that runs frames must hand it up at once, so that no more input is fed after it.
    enum class Outcome { Next, Over, Failed };

    Outcome Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!m_target.runFrame())
                return Outcome::Over;
        return Outcome::Next;
    }
    Outcome Fail(const std::string& message) {
        Log::Error(m_script.label + ":" + std::to_string(m_cmd->line) + ": " + message);
        return Outcome::Failed;
    }
    // Callers pass the result of a dynamic_cast, which is null when the current service is not the
    // test double. The fault is logged here, but the caller must still return Failed on null.
    template <class T>
    T* Double(T* service, const char* what) {
        if (!service)
            Fail(std::string(what) + " can only be set on the test doubles of a headless run");
        return service;
    }
    // Script points are in the screenshots' frame (origin top-left, y down); input and the display
    // count from the bottom-left, y up, so y flips against the screen's height at the time.
    static float ScreenHeight() { return static_cast<float>(Platform::Display().GetResolution().y); }
    // On a screen 800 high, the script point (10, 100) becomes (10, 700). The height is read at
    // each call, so a resolution command changes where later points land.
    static Vec2 FromScript(float x, float y) { return {x, ScreenHeight() - y}; }

    // Feeds the press, records the finger for a later twist, then runs one frame so that the press
    // is handled before anything else is fed. MoveTo and Up follow the same pattern, so each of
    // the three costs a frame.
    Outcome Down(int id, Vec2 p) {
        Input::FeedPointerDown(id, p);
        m_fingers.push_back({id, p});
        return Frames(1);
    }
    Outcome MoveTo(int id, Vec2 p) {
        Input::FeedPointerMove(id, p);
        // The stored position has to follow the finger, because a later twist turns around it.
        for (auto& f : m_fingers)
            if (f.first == id)
                f.second = p;
        return Frames(1);
    }
    Outcome Up(int id, Vec2 p) {
        Input::FeedPointerUp(id, p);
        std::erase_if(m_fingers, [id](const auto& f) { return f.first == id; });
        return Frames(1);
    }

    // Reads numbers by index without checking their count, relying on ReadArguments to have filled
    // them. A script built any other way must keep the same layout.
    Outcome Execute(const ScriptCommand& cmd) {
        const auto& n = cmd.numbers;
        Outcome o = Outcome::Next;
        switch (cmd.kind) {
        case Kind::Wait: {
            auto frames = FramesFor(n[0], m_target.step);
            if (!frames)
                return Fail("wait: " + std::to_string(n[0]) +
                            " seconds are more frames than a run can count");
            return Frames(*frames);
        }
        case Kind::Frames:
            return Frames(cmd.count);
        case Kind::Press:
            return Down(cmd.count, FromScript(n[0], n[1]));
        case Kind::Move:
            return MoveTo(cmd.count, FromScript(n[0], n[1]));
        case Kind::Release:
            return Up(cmd.count, FromScript(n[0], n[1]));
        case Kind::Drag: {
            Vec2 from = FromScript(n[0], n[1]), to = FromScript(n[2], n[3]);
            auto frames = FramesFor(n[4], m_target.step);
            if (!frames)
                return Fail("drag: " + std::to_string(n[4]) +
                            " seconds are more frames than a run can count");
            // At least one move, so even a drag of 0 seconds reaches its end point. A drag of 0.5
            // seconds at a step of 1/60 makes 30 moves, plus a frame each for the press and the
            // lift: 32 frames.
            const int steps = std::max(1, *frames);
            if ((o = Down(cmd.count, from)) != Outcome::Next)
                return o;
            for (int i = 1; i <= steps; ++i)
                if ((o = MoveTo(cmd.count, Vec2::LerpUnclamped(from, to, static_cast<float>(i) / steps))) !=
                    Outcome::Next)
                    return o;
            return Up(cmd.count, to);
        }
        // Circles a second finger around a held one, in as many moves as the larger of two counts,
        // by time and by angle. At a step of 1/60, 180 degrees needs 30 by time and 2 by angle, so
        // it makes 30 moves of 6 degrees; 3600 degrees needs 40 by angle, so it makes 40 moves of
        // 90.
        case Kind::Twist: {
            if (m_fingers.empty())
                return Fail("twist needs a finger held down");
            // With several fingers down, the lowest id is the pivot, whatever order they were
            // pressed in.
            auto first = *std::min_element(m_fingers.begin(), m_fingers.end(),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
            // The turning finger takes the lowest free id: with 0 held it is 1, with only 1 held
            // it is 0.
            int second = 0;
            while (std::any_of(m_fingers.begin(), m_fingers.end(),
                               [&](const auto& f) { return f.first == second; }))
                ++second;
            Vec2 centre = first.second;
            if ((o = Down(second, centre + Vec2{kTwistRadius, 0})) != Outcome::Next)
                return o;
            // Both counts fit: the twist's time is fixed and its angle was checked on reading.
            const int steps = std::max({1, FramesFor(kTwistSeconds, m_target.step).value_or(1),
                                        CheckedCeil<int>(std::fabs(n[0]) / kTwistMaxStep).value_or(1)});
            Vec2 at = centre + Vec2{kTwistRadius, 0};
            for (int i = 1; i <= steps; ++i) {
                // Each angle is worked out from the start rather than added to the last, so
                // rounding errors do not build up. As y points up here, positive degrees turn
                // anticlockwise.
                float a = n[0] * static_cast<float>(i) / static_cast<float>(steps) * kDeg2Rad;
                at = centre + Vec2{std::cos(a), std::sin(a)} * kTwistRadius;
                if ((o = MoveTo(second, at)) != Outcome::Next)
                    return o;
            }
            return Up(second, at);
        }
        case Kind::Key:
            // The press and the release are fed in separate frames, so the app gets a whole frame
            // with the key down.
            Input::FeedKey(cmd.key, true);
            if ((o = Frames(1)) != Outcome::Next)
                return o;
            Input::FeedKey(cmd.key, false);
            return Frames(1);
        case Kind::Back:
            Input::FeedBackKey();
            return Frames(2);
        case Kind::Screenshot:
            if (!m_target.screenshot)
                return Fail("screenshot: no renderer takes screenshots in this run");
            if (!m_target.screenshot(cmd.text))
                return Fail("screenshot: could not save \"" + cmd.text + "\"");
            return Outcome::Next;
        case Kind::ExpectLog:
            // Searches the entries captured so far and runs no frame, so text expected from a
            // coming frame needs a wait or frames line before it. A match is a plain substring,
            // upper and lower case told apart.
            for (const LogEntry& e : Log::Captured())
                if (e.message.find(cmd.text) != std::string::npos)
                    return Outcome::Next;
            return Fail("expect-log: nothing logged so far contains \"" + cmd.text + "\"");
        case Kind::Quit:
            if (Runtime* rt = Runtime::CurrentOrNull())
                rt->Quit();
            return Outcome::Over;
        case Kind::Headset:
            if (auto* h = Double(dynamic_cast<TestHeadset*>(&Platform::Headset()), "headset"))
                h->SetPlugged(cmd.flag);
            else
                return Outcome::Failed;
            return Outcome::Next;
        case Kind::Volume:
            if (auto* v = Double(dynamic_cast<TestMediaVolume*>(&Platform::MediaVolume()), "volume"))
                v->SetVolume(cmd.count);
            else
                return Outcome::Failed;
            return Outcome::Next;
        case Kind::Permission:
            if (auto* p = Double(dynamic_cast<TestPermissions*>(&Platform::Permissions()), "permission")) {
                p->SetAnswer(cmd.answer);
                // Grant and refuse also call Answer with the same decision, true for grant. Ask
                // holds no decision to give, so it changes the setting only.
                if (cmd.answer != PermissionAnswer::Ask)
                    p->Answer(cmd.answer == PermissionAnswer::Grant);
            } else {
                return Outcome::Failed;
            }
            return Outcome::Next;
        case Kind::Focus:
            // Needs no test double: the report goes through the platform's focus service, and the
            // connection made in HostServices::Start passes a real change on to the runtime.
            Platform::Focus().ReportFocus(cmd.flag);
            return Outcome::Next;
        case Kind::Language:
            if (auto* l = Double(dynamic_cast<TestLanguage*>(&Platform::Language()), "language"))
                l->SetSystemLanguage(cmd.language);
            else
                return Outcome::Failed;
            return Outcome::Next;
        case Kind::Resolution:
            if (auto* d = Double(dynamic_cast<TestDisplay*>(&Platform::Display()), "resolution"))
                d->SetResolution({static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1])});
            else
                return Outcome::Failed;
            return Outcome::Next;
        // The script gives the top edge and the display wants the bottom one: on a screen 800
        // high, y 40 with height 700 becomes 800 - 40 - 700 = 60.
        case Kind::SafeArea:
            if (auto* d = Double(dynamic_cast<TestDisplay*>(&Platform::Display()), "safe-area"))
                d->SetSafeArea(Rect{n[0], ScreenHeight() - n[1] - n[3], n[2], n[3]});
            else
                return Outcome::Failed;
            return Outcome::Next;
        case Kind::Orientation:
            if (auto* d = Double(dynamic_cast<TestDisplay*>(&Platform::Display()), "orientation"))
                d->SetOrientation(static_cast<ScreenOrientation>(cmd.count));
            else
                return Outcome::Failed;
            return Outcome::Next;
        case Kind::Mobile:
            if (auto* a = Double(dynamic_cast<TestAppInfo*>(&Platform::AppInfo()), "mobile"))
                a->SetMobilePlatform(cmd.flag);
            else
                return Outcome::Failed;
            return Outcome::Next;
        }
        return Outcome::Next;
    }

    const Script& m_script;
    ScriptTarget& m_target;
    const ScriptCommand* m_cmd = nullptr;
    std::vector<std::pair<int, Vec2>> m_fingers; // held fingers: id, position
};

} // namespace

ScriptParseResult ParseScript(std::string_view text, std::string label) {
    Script script;
    script.label = std::move(label);
    std::string errors;
    // The fingers down at this point of the script, carried from line to line. A press whose
    // arguments are faulty is not recorded, so later moves of that finger are reported as well.
    std::set<int> held;
    int lineNumber = 0;
    size_t pos = 0;
    // With <=, text that ends in a newline gives one last empty line, which is skipped. After the
    // final line pos is size + 1, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        auto fail = [&](const std::string& message) {
            errors += script.label + ":" + std::to_string(lineNumber) + ": " + message + "\n";
        };
        size_t nameEnd = line.find_first_of(" \t");
        std::string_view name = line.substr(0, nameEnd);
        auto entry = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandEntry& c) { return c.name == name; });
        if (entry == std::end(kCommands)) {
            fail("unknown command \"" + std::string(name) + "\"");
            continue;
        }
        ScriptCommand cmd;
        cmd.kind = entry->kind;
        cmd.line = lineNumber;
        // The rest keeps the blank after the name, so for "back # note" StripComment gets " #
        // note" and sees the '#' as a comment.
        std::string_view rest = nameEnd == std::string_view::npos ? std::string_view{} : line.substr(nameEnd);
        std::string error;
        if (cmd.kind == Kind::ExpectLog) {
            // Takes the rest of the line with its inner blanks and any '#', so a trailing comment
            // here would become part of the searched text.
            cmd.text = std::string(Trim(rest));
            if (cmd.text.empty())
                error = "expect-log takes the text to look for";
        } else {
            error = ReadArguments(cmd, name, Split(Trim(StripComment(rest))));
        }
        if (error.empty())
            error = CheckFingers(cmd, held);
        if (!error.empty()) {
            fail(error);
            continue;
        }
        script.commands.push_back(std::move(cmd));
    }
    // One fault anywhere drops the whole script. Each message ended in a newline, so the last one
    // is removed.
    if (!errors.empty()) {
        errors.pop_back();
        return {std::nullopt, errors};
    }
    return {std::move(script), {}};
}

ScriptParseResult LoadScript(const std::filesystem::path& file) {
    auto text = ReadWholeTextFile(file, FileKind::Script);
    if (!text)
        return {std::nullopt, file.string() + ": the script " + text.error()};
    return ParseScript(*text, file.string());
}

bool RunScript(const Script& script, ScriptTarget& target) {
    return Runner(script, target).Run();
}

} // namespace Engine
