/*
 * Turns the JSON text of an animator controller into a checked AnimatorController, and looks up
 * its states, triggers and pass lengths afterwards. The text is parsed into a DataNode tree, which
 * nested readers walk from the whole controller down to single keys, filling the objects in place.
 * A reader returns an empty Fault on success or the first fault with its JSON path, and its caller
 * hands that straight up, so reading stops at the first error. Names are replaced by indices along
 * the way, and Validate checks the ranges of those indices. A static initialiser at the end
 * connects the file loader to Resources.
 */
#include "engine/anim/animator_controller.h"

#include "engine/core/data_node.h"
#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/data/json_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace Engine {

namespace {

using Data::JoinPath;
using Fault = std::optional<std::string>;

// Builds the message part of a fault. An empty path means the root record, shown as "(top)" so
// that the message still says where the fault lies.
Fault At(const std::string& path, std::string_view message) {
    return (path.empty() ? std::string("(top)") : path) + ": " + std::string(message);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Data files are strict: a misspelt key would otherwise be ignored without a word.
Fault OnlyKeys(const DataNode& record, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
    // The first key outside the list ends the check, so a record with two misspelt keys reports
    // one of them per load.
    for (const auto& [key, value] : record.Members())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return At(JoinPath(path, key), "unknown key");
    return {};
}

// Leaves `out` as it was on a fault, so an optional field keeps its default until a valid number
// has been read.
Fault ReadFloat(const DataNode& node, const std::string& path, float& out) {
    if (!node.IsNumber())
        return At(path, std::string("expected a number, found ") + std::string(node.KindName()));
    const double v = node.AsNumber();
    // Tested while the value is still a double: 1e30 is far below the largest float (about
    // 3.4e38), so the narrowing below cannot overflow. A number such as 1e35 would fit a float but
    // is refused too.
    if (!std::isfinite(v) || std::abs(v) > 1e30)
        return At(path, "number out of range");
    out = static_cast<float>(v);
    return {};
}

Fault ReadString(const DataNode& node, const std::string& path, std::string& out) {
    if (!node.IsString())
        return At(path, std::string("expected a string, found ") + std::string(node.KindName()));
    out = node.AsString();
    return {};
}

// Run before a reader looks up members, so that a wrong kind of node is reported with its path
// instead of being searched as a record.
Fault ExpectRecord(const DataNode& node, const std::string& path) {
    if (!node.IsRecord())
        return At(path, std::string("expected a record, found ") + std::string(node.KindName()));
    return {};
}

Fault ExpectList(const DataNode& node, const std::string& path) {
    if (!node.IsList())
        return At(path, std::string("expected a list, found ") + std::string(node.KindName()));
    return {};
}

// The slope of the straight line from `a` to `b`: keys (0, 1) and (2, 6) give 5 / 2 = 2.5. Two
// keys at the same time are allowed in a curve, and they get 0 here instead of a division by zero.
float Slope(const Keyframe& a, const Keyframe& b) {
    return b.time > a.time ? (b.value - a.value) / (b.time - a.time) : 0.0f;
}

// A key is [time, value], [time, value, inTangent, outTangent] or a record of those names.
// Tangents left out make straight lines to the neighbouring keys.
Fault ReadCurve(const DataNode& node, const std::string& path, KeyframeCurve& out) {
    if (auto e = ExpectList(node, path))
        return e;
    // Keys are gathered here and moved to `out` at the end, so a faulty list leaves the curve
    // untouched.
    std::vector<Keyframe> keys;
    // Remembers per key which tangents the data supplied. The value cannot tell, since a tangent
    // of 0 is a valid choice and must not be replaced by a computed slope. Runs parallel to
    // `keys`, so the two must grow together.
    std::vector<std::pair<bool, bool>> given; // in, out
    for (size_t i = 0; i < node.Items().size(); ++i) {
        const DataNode& item = node.Items()[i];
        const std::string at = JoinPath(path, i);
        Keyframe key;
        bool hasIn = false, hasOut = false;
        if (item.IsList()) {
            const size_t n = item.Items().size();
            // The short form has both tangents or neither. Three entries are refused because a
            // lone third number would not say which side it belongs to; the record form can give
            // just one.
            if (n != 2 && n != 4)
                return At(at, "expected [time, value] or [time, value, inTangent, outTangent]");
            // In the order of the list form, so entry f goes to fields[f]. With two entries the
            // loop stops after the value, and the tangents are filled in later.
            float* fields[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            for (size_t f = 0; f < n; ++f)
                if (auto e = ReadFloat(item.Items()[f], JoinPath(at, f), *fields[f]))
                    return e;
            hasIn = hasOut = n == 4;
        } else if (item.IsRecord()) {
            if (auto e = OnlyKeys(item, at, {"time", "value", "inTangent", "outTangent"}))
                return e;
            const DataNode* time = item.Member("time");
            const DataNode* value = item.Member("value");
            if (!time || !value)
                return At(at, "a key needs \"time\" and \"value\"");
            if (auto e = ReadFloat(*time, JoinPath(at, "time"), key.time))
                return e;
            if (auto e = ReadFloat(*value, JoinPath(at, "value"), key.value))
                return e;
            if (const DataNode* in = item.Member("inTangent")) {
                if (auto e = ReadFloat(*in, JoinPath(at, "inTangent"), key.inTangent))
                    return e;
                hasIn = true;
            }
            if (const DataNode* outTangent = item.Member("outTangent")) {
                if (auto e = ReadFloat(*outTangent, JoinPath(at, "outTangent"), key.outTangent))
                    return e;
                hasOut = true;
            }
        } else {
            return At(at, "expected a key: [time, value] or a record");
        }
        if (key.time < 0)
            return At(JoinPath(at, "time"), "a key's time cannot be negative");
        // Only a step back in time is a fault. Equal times pass, so times 0, 1, 1, 2 are accepted
        // while 0, 2, 1 is refused at the third key.
        if (!keys.empty() && key.time < keys.back().time)
            return At(JoinPath(at, "time"), "keys must be in ascending time");
        keys.push_back(key);
        given.emplace_back(hasIn, hasOut);
    }
    // A second pass, because a key's outgoing slope needs the key after it. For keys (0, 0), (1,
    // 2), (3, 2) the slopes are 2 and 0: the first key gets 2 on both sides, the middle one 2 in
    // and 0 out, the last 0 on both sides.
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool hasPrev = i > 0, hasNext = i + 1 < keys.size();
        // The first key has no line before it and borrows the one after it; a single key has
        // neither and gets 0.
        const float before =
            hasPrev ? Slope(keys[i - 1], keys[i]) : (hasNext ? Slope(keys[i], keys[i + 1]) : 0);
        // The last key has no line after it, so its outgoing tangent continues the incoming slope.
        const float after = hasNext ? Slope(keys[i], keys[i + 1]) : before;
        if (!given[i].first)
            keys[i].inTangent = before;
        if (!given[i].second)
            keys[i].outTangent = after;
    }
    out.keys = std::move(keys);
    return {};
}

Fault ReadAxes(const DataNode& node, const std::string& path, AxisCurves& out) {
    if (auto e = ExpectRecord(node, path))
        return e;
    if (auto e = OnlyKeys(node, path, {"x", "y", "z"}))
        return e;
    // Pairs each key with the curve it fills. An axis missing from the record leaves its curve as
    // it was, while a fault in a later axis leaves the earlier ones already filled; the caller
    // then has to drop the whole object.
    std::pair<const char*, KeyframeCurve*> axes[] = {{"x", &out.x}, {"y", &out.y}, {"z", &out.z}};
    for (auto& [axis, curve] : axes)
        if (const DataNode* keys = node.Member(axis))
            if (auto e = ReadCurve(*keys, JoinPath(path, axis), *curve))
                return e;
    return {};
}

// A sprite key is [time, "sprite"] or {"time": t, "sprite": "…"}.
Fault ReadSprites(const DataNode& node, const std::string& path, std::vector<SpriteKey>& out) {
    if (auto e = ExpectList(node, path))
        return e;
    for (size_t i = 0; i < node.Items().size(); ++i) {
        const DataNode& item = node.Items()[i];
        const std::string at = JoinPath(path, i);
        SpriteKey key;
        if (item.IsList() && item.Items().size() == 2) {
            // The braces make the index a size_t. A bare 0 could also convert to a null pointer,
            // which would compete with an overload taking a text key.
            if (auto e = ReadFloat(item.Items()[0], JoinPath(at, size_t{0}), key.time))
                return e;
            if (auto e = ReadString(item.Items()[1], JoinPath(at, size_t{1}), key.sprite))
                return e;
        } else if (item.IsRecord()) {
            if (auto e = OnlyKeys(item, at, {"time", "sprite"}))
                return e;
            const DataNode* time = item.Member("time");
            const DataNode* sprite = item.Member("sprite");
            if (!time || !sprite)
                return At(at, "a sprite key needs \"time\" and \"sprite\"");
            if (auto e = ReadFloat(*time, JoinPath(at, "time"), key.time))
                return e;
            if (auto e = ReadString(*sprite, JoinPath(at, "sprite"), key.sprite))
                return e;
        } else {
            return At(at, "expected a sprite key: [time, \"sprite\"] or a record");
        }
        if (key.time < 0)
            return At(JoinPath(at, "time"), "a key's time cannot be negative");
        // The previous key is looked up in `out` itself, so the list must come in empty; otherwise
        // its last key would limit the first one read here. Equal times are accepted, as in
        // curves.
        if (!out.empty() && key.time < out.back().time)
            return At(JoinPath(at, "time"), "keys must be in ascending time");
        out.push_back(std::move(key));
    }
    return {};
}

// Every field is optional and keeps the default of AnimationClip when left out. The caller sets
// the name, which is the clip's key in the "clips" record and not part of the clip's own data.
Fault ReadClip(const DataNode& node, const std::string& path, AnimationClip& clip) {
    if (auto e = ExpectRecord(node, path))
        return e;
    if (auto e = OnlyKeys(node, path,
                          {"loop", "length", "localPosition", "localEulerAngles", "localScale", "sprites"}))
        return e;
    if (const DataNode* loop = node.Member("loop")) {
        if (!loop->IsBool())
            return At(JoinPath(path, "loop"),
                      std::string("expected a bool, found ") + std::string(loop->KindName()));
        clip.loop = loop->AsBool();
    }
    if (const DataNode* length = node.Member("length")) {
        if (auto e = ReadFloat(*length, JoinPath(path, "length"), clip.length))
            return e;
        // A length of 0 passes; only negative ones are refused.
        if (clip.length < 0)
            return At(JoinPath(path, "length"), "a length cannot be negative");
    }
    std::pair<const char*, AxisCurves*> properties[] = {{"localPosition", &clip.localPosition},
                                                        {"localEulerAngles", &clip.localEulerAngles},
                                                        {"localScale", &clip.localScale}};
    for (auto& [key, curves] : properties)
        if (const DataNode* value = node.Member(key))
            if (auto e = ReadAxes(*value, JoinPath(path, key), *curves))
                return e;
    if (const DataNode* sprites = node.Member("sprites"))
        if (auto e = ReadSprites(*sprites, JoinPath(path, "sprites"), clip.sprites))
            return e;
    return {};
}

// For names that must be present. A missing one is reported at the record's path, since there is
// no node of its own to point at; a wrong kind or an empty string is reported at the key.
Fault ReadName(const DataNode& record, const std::string& path, const char* key, std::string& out) {
    const DataNode* node = record.Member(key);
    if (!node)
        return At(path, std::string("needs \"") + key + "\"");
    if (auto e = ReadString(*node, JoinPath(path, key), out))
        return e;
    if (out.empty())
        return At(JoinPath(path, key), "cannot be empty");
    return {};
}

// The order of the sections here is fixed and does not depend on their order in the file: each
// name is looked up among what has already been read. Moving transitions ahead of states would
// make every state name in them unknown. On a fault `c` is left half filled and must be discarded.
Fault ReadController(const DataNode& root, AnimatorController& c) {
    if (auto e = ExpectRecord(root, ""))
        return e;
    if (auto e = OnlyKeys(root, "", {"defaultState", "triggers", "clips", "states", "transitions"}))
        return e;

    if (const DataNode* triggers = root.Member("triggers")) {
        if (auto e = ExpectList(*triggers, "triggers"))
            return e;
        for (size_t i = 0; i < triggers->Items().size(); ++i) {
            std::string trigger;
            const std::string at = JoinPath("triggers", i);
            if (auto e = ReadString(triggers->Items()[i], at, trigger))
                return e;
            if (trigger.empty())
                return At(at, "cannot be empty");
            // FindTrigger returns the first match, so a second trigger of the same name could
            // never be reached by name.
            if (c.FindTrigger(trigger) >= 0)
                return At(at, "trigger " + Quoted(trigger) + " is declared twice");
            c.triggers.push_back(std::move(trigger));
        }
    }

    if (const DataNode* clips = root.Member("clips")) {
        if (auto e = ExpectRecord(*clips, "clips"))
            return e;
        for (const auto& [name, value] : clips->Members()) {
            AnimationClip clip;
            clip.name = name;
            if (auto e = ReadClip(value, JoinPath("clips", name), clip))
                return e;
            c.clips.push_back(std::move(clip));
        }
    }

    const DataNode* states = root.Member("states");
    if (!states)
        return At("", "needs \"states\"");
    if (auto e = ExpectList(*states, "states"))
        return e;
    if (states->Items().empty())
        return At("states", "needs at least one state");
    for (size_t i = 0; i < states->Items().size(); ++i) {
        const DataNode& item = states->Items()[i];
        const std::string at = JoinPath("states", i);
        if (auto e = ExpectRecord(item, at))
            return e;
        if (auto e = OnlyKeys(item, at, {"name", "clip", "speed"}))
            return e;
        AnimatorState state;
        if (auto e = ReadName(item, at, "name", state.name))
            return e;
        // Transitions use "*" in "from" for any state, so a state of that name could not be told
        // apart from it there.
        if (state.name == "*")
            return At(JoinPath(at, "name"), "\"*\" stands for any state and cannot name one");
        // Checked before the state is added, since it would otherwise find itself.
        if (c.FindState(state.name) >= 0)
            return At(JoinPath(at, "name"), "state " + Quoted(state.name) + " is declared twice");
        if (const DataNode* clip = item.Member("clip")) {
            std::string clipName;
            if (auto e = ReadString(*clip, JoinPath(at, "clip"), clipName))
                return e;
            auto found = std::find_if(c.clips.begin(), c.clips.end(),
                                      [&](const AnimationClip& k) { return k.name == clipName; });
            if (found == c.clips.end())
                return At(JoinPath(at, "clip"), "no clip named " + Quoted(clipName));
            // The distance from the start is the index: the third clip gives 2. A state without
            // "clip" keeps -1, whereas a name that matches no clip is a fault and does not quietly
            // become a state without one.
            state.clip = static_cast<int>(found - c.clips.begin());
        }
        if (const DataNode* speed = item.Member("speed"))
            if (auto e = ReadFloat(*speed, JoinPath(at, "speed"), state.speed))
                return e;
        c.states.push_back(std::move(state));
    }

    // Optional: without it defaultState stays 0, the first state in the list, which exists because
    // an empty list was refused above.
    if (const DataNode* initial = root.Member("defaultState")) {
        std::string name;
        if (auto e = ReadString(*initial, "defaultState", name))
            return e;
        c.defaultState = c.FindState(name);
        if (c.defaultState < 0)
            return At("defaultState", "no state named " + Quoted(name));
    }

    if (const DataNode* transitions = root.Member("transitions")) {
        if (auto e = ExpectList(*transitions, "transitions"))
            return e;
        for (size_t i = 0; i < transitions->Items().size(); ++i) {
            const DataNode& item = transitions->Items()[i];
            const std::string at = JoinPath("transitions", i);
            if (auto e = ExpectRecord(item, at))
                return e;
            if (auto e = OnlyKeys(item, at, {"from", "to", "trigger", "exitTime"}))
                return e;
            AnimatorTransition t;
            std::string from, to;
            if (auto e = ReadName(item, at, "from", from))
                return e;
            if (auto e = ReadName(item, at, "to", to))
                return e;
            // For "*" nothing is assigned, as `from` already starts out as AnyState.
            if (from != "*") {
                t.from = c.FindState(from);
                // FindState's "not found" is -1, the same number as AnyState. Without this test a
                // misspelt "from" would turn into a transition from any state, which Validate
                // accepts if it has a trigger.
                if (t.from < 0)
                    return At(JoinPath(at, "from"), "no state named " + Quoted(from));
            }
            t.to = c.FindState(to);
            if (t.to < 0)
                return At(JoinPath(at, "to"), "no state named " + Quoted(to));
            if (const DataNode* trigger = item.Member("trigger")) {
                std::string name;
                if (auto e = ReadString(*trigger, JoinPath(at, "trigger"), name))
                    return e;
                t.trigger = c.FindTrigger(name);
                // Here too -1 has a meaning of its own, "no trigger". A misspelt name next to an
                // exit time would otherwise pass Validate and be taken on the exit time alone.
                if (t.trigger < 0)
                    return At(JoinPath(at, "trigger"),
                              "trigger " + Quoted(name) + " is not declared in \"triggers\"");
            }
            if (const DataNode* exitTime = item.Member("exitTime")) {
                // Read into a plain float first, because exitTime is an optional that has to stay
                // empty when the key is absent; 0 is a valid exit time and differs from none.
                float v = 0;
                if (auto e = ReadFloat(*exitTime, JoinPath(at, "exitTime"), v))
                    return e;
                if (v < 0)
                    return At(JoinPath(at, "exitTime"), "an exit time cannot be negative");
                t.exitTime = v;
            }
            c.transitions.push_back(t);
            // Validating after each addition lets the message carry this transition's path, which
            // Validate itself does not know. The earlier ones have already passed, so a fault
            // found here belongs to the one just added. The whole controller is checked again each
            // time, so the work grows with the square of the number of transitions.
            if (auto e = c.Validate())
                return At(at, *e);
        }
    }
    // Covers a controller without transitions, for which the check in the loop never ran.
    return c.Validate();
}

} // namespace

// Gives either a controller or an error, never both. The controller is built in a local and put
// into the result only once it has been read without a fault, so a half-filled one is never handed
// out. `name` is copied rather than moved because the fault message still needs it.
AnimatorControllerResult AnimatorController::TryParse(std::string_view json, std::string name) {
    AnimatorControllerResult result;
    std::string error;
    std::optional<DataNode> root = Data::ParseJson(json, error);
    if (!root) {
        result.error = name + ": " + error;
        return result;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    if (auto fault = ReadController(*root, *controller)) {
        result.error = name + ": " + *fault;
        return result;
    }
    result.controller = std::move(controller);
    return result;
}

// The file's path becomes the controller's name, so parse and content faults start with it just as
// the read fault does here.
AnimatorControllerResult AnimatorController::TryLoadFile(const std::filesystem::path& file) {
    auto text = ReadWholeTextFile(file, FileKind::SceneData);
    if (!text) {
        AnimatorControllerResult result;
        result.error = file.string() + ": the file " + text.error();
        return result;
    }
    return TryParse(*text, file.string());
}

// Works on indices alone, so it applies equally to a controller put together in code. It has to
// pass before clips, states or triggers are indexed through these fields. Names are not checked
// here: duplicates are caught only while reading JSON.
std::optional<std::string> AnimatorController::Validate() const {
    const int stateCount = static_cast<int>(states.size());
    // Comes before the range test, which an empty controller would also fail, but with a message
    // about the default state.
    if (stateCount == 0)
        return "a controller needs at least one state";
    if (defaultState < 0 || defaultState >= stateCount)
        return "the default state is out of range";
    // -1 is the valid "no clip", so the lower bound is -1. The size is cast to int because
    // comparing a negative int with an unsigned size would turn -1 into a huge number.
    for (const AnimatorState& s : states)
        if (s.clip < -1 || s.clip >= static_cast<int>(clips.size()))
            return "state " + Quoted(s.name) + " names a clip out of range";
    for (const AnimatorTransition& t : transitions) {
        if (t.from != AnimatorTransition::AnyState && (t.from < 0 || t.from >= stateCount))
            return std::string("a transition leaves a state out of range");
        if (t.to < 0 || t.to >= stateCount)
            return std::string("a transition enters a state out of range");
        if (t.trigger < -1 || t.trigger >= static_cast<int>(triggers.size()))
            return std::string("a transition names a trigger out of range");
        // Taken at once and every frame otherwise.
        if (t.trigger < 0 && !t.exitTime)
            return std::string("a transition needs a trigger or an exit time");
        // An exit time may accompany the trigger here but cannot replace it: {"from": "*",
        // "exitTime": 1} is refused, and the same with a declared trigger is accepted.
        if (t.from == AnimatorTransition::AnyState && t.trigger < 0)
            return std::string("a transition from any state needs a trigger");
    }
    return {};
}

// An exact, case-sensitive comparison in list order; the first match wins. The caller must test
// for -1 before storing the result, since in a transition's `from` that number means any state.
int AnimatorController::FindState(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindTrigger(std::string_view trigger) const {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] == trigger)
            return static_cast<int>(i);
    return -1;
}

float AnimatorController::CycleLength(int state) const {
    if (state < 0 || state >= static_cast<int>(states.size()) || states[state].clip < 0)
        return 1.0f;
    const float duration = clips[states[state].clip].Duration();
    return duration > 0 ? duration : 1.0f;
}

namespace {

// Scene data names controllers by resource path; the loader is there once the library is loaded.
[[maybe_unused]] const bool g_controllerLoaderRegistered = [] {
    // Runs while static objects are initialised; the bool exists only to give the lambda a reason
    // to run then. The loader handles one file per call and keeps no state between calls.
    Resources::RegisterAssetLoader<AnimatorController>(
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<AnimatorController> {
            AnimatorControllerResult result = AnimatorController::TryLoadFile(file);
            if (!result) {
                error = result.error;
                // Resources::Load drops the message; a broken controller must still be heard of.
                Log::Error("Animator controller: " + result.error);
            }
            // Null after a failure, with the reason already in `error`.
            return result.controller;
        });
    return true;
}();

} // namespace

} // namespace Engine
