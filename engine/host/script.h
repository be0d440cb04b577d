#pragma once
// Headless scripts: a small line-based language that drives a headless run on the simulated
// clock (`orvale-play --headless --script FILE`); engine/host/scripts.md is the user's guide.
// One command per line; blank lines are skipped. A line whose first non-blank character is `#`
// is a comment, and so is the rest of a line from a `#` that follows a blank, except in
// expect-log, whose text is the whole rest of the line.
//
// Coordinates are screen pixels in a screenshot's frame: origin at the top-left corner, y pointing
// down. Twist angles are counterclockwise positive, as seen on the screen.
// ID is a finger number (default 0, which is also the mouse); angles are degrees,
// counterclockwise positive.
//
//   wait SECONDS                  run frames for that long (rounded to whole frames; at most a day)
//   frames N                      run N frames
//   press X Y [ID]                finger ID goes down, then one frame runs
//   move X Y [ID]                 finger ID moves, then one frame runs
//   release X Y [ID]              finger ID lifts, then one frame runs
//   drag X1 Y1 X2 Y2 SECONDS [ID] press at the start (one frame), move in equal per-frame steps
//                                 to the end over SECONDS (at least one frame), release there
//                                 (one frame)
//   twist DEGREES                 a second finger goes down 100 pixels right of the first held
//                                 finger (one frame), circles it by DEGREES over half a second
//                                 (never more than 90° a frame), and lifts (one frame); at most
//                                 ten turns either way
//   key NAME                      key down (one frame), then up (one frame): Escape, Return,
//                                 Space, Backspace, Tab, Left, Right, Up, Down, A…Z, 0…9
//   back                          the system back key (two frames: Escape down, then up; or the
//                                 app quits when the back key leaves it)
//   screenshot FILE               saves the last frame as a picture, through the renderer
//   expect-log TEXT               the run fails unless something logged so far contains TEXT
//   quit                          ends the run
//   headset on|off                plugs or unplugs the headset
//   volume N                      sets the media volume (0 … the stream's maximum, 15)
//   permission grant|refuse|ask   how permission requests are answered from now on; grant and
//                                 refuse also answer a dialog that is open
//   focus lost|gained             the app loses or gains focus
//   language NAME                 the device language, by its name ("Italian", "English")
//   resolution W H                the screen size in pixels
//   safe-area X Y W H             the safe area in pixels, X Y its top-left corner
//   orientation NAME              how the screen is held: portrait, portrait-upside-down,
//                                 landscape-left or landscape-right
//   mobile on|off                 whether the device says it is a phone or tablet
//
// Device commands, screenshot and expect-log act between frames and take none. The whole script
// is read and checked before anything runs: an unknown command, a malformed argument, or a finger
// pressed twice, moved or lifted while up, fails with the file and line number. The run ends at
// the script's end.

#include "engine/input/input.h"
#include "engine/platform/permissions.h"
#include "engine/platform/system_language.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// One checked line of a script.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Press,
        Move,
        Release,
        Drag,
        Twist,
        Key,
        Back,
        Screenshot,
        ExpectLog,
        Quit,
        Headset,
        Volume,
        Permission,
        Focus,
        Language,
        Resolution,
        SafeArea,
        Orientation,
        Mobile,
    };
    Kind kind = Kind::Frames;
    int line = 0;
    /// Coordinates, seconds, degrees or sizes, in the order written.
    std::vector<float> numbers;
    /// Finger id, frame count or volume.
    int count = 0;
    /// On (headset), gained (focus).
    bool flag = false;
    KeyCode key = KeyCode::None;
    PermissionAnswer answer = PermissionAnswer::Ask;
    SystemLanguage language = SystemLanguage::English;
    /// The file of a screenshot, the text of expect-log.
    std::string text;
};

/// A script read and checked, ready to run.
struct Script {
    /// How the script's file is named in messages.
    std::string label;
    std::vector<ScriptCommand> commands;
};

/// A parsed script, or every fault found, one "file:line: message" per line.
struct ScriptParseResult {
    std::optional<Script> script;
    std::string error;
    explicit operator bool() const { return script.has_value(); }
};

/// Reads and checks a script's text; `label` names it in messages.
ScriptParseResult ParseScript(std::string_view text, std::string label);
/// Reads and checks a script file; a file that cannot be read is a fault naming it.
ScriptParseResult LoadScript(const std::filesystem::path& file);

/// What a script drives: the frame loop, its step and the renderer's screenshots. Device
/// commands set the current platform services, which must be the test doubles.
struct ScriptTarget {
    /// Runs one frame; false when no frame could run because the run is over (the app quit, or a
    /// frame limit was reached).
    std::function<bool()> runFrame;
    /// Seconds per frame, for wait, drag and twist.
    double step = 1.0 / 60.0;
    /// Saves the last frame to a file; true on success. Empty: screenshots fail.
    std::function<bool(const std::filesystem::path&)> screenshot;
};

/// Runs `script` to its end, to a quit, or to its first failing command (logged as an error
/// with the file and line); true when no command failed.
bool RunScript(const Script& script, ScriptTarget& target);

} // namespace Engine
